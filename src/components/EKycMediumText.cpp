#include "components/EKycMediumText.h"

#include <QFontMetrics>
#include <QWidget>
#include <QtMath>

#include "components/EKycColors.h"
#include "components/EKycFonts.h"

namespace ekyc {

EKycText::EKycText(const QString& text, const QFont& font, const QColor& color, Qt::Alignment align, QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
    setAlignment((align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    setText(text);
    // Capitals with two stacked marks (Ễ, Ồ, Ẫ) rise above the font's ascent; keep room so they are not cut.
    setContentsMargins(0, stackedMarksOverflow(font), 0, 0);
}

int stackedMarksOverflow(const QFont& font) {
    const QFontMetrics metrics(font);
    const QRect ink = metrics.tightBoundingRect(QStringLiteral("ỄỒẪẴỖỘẤ"));
    return qMax(0, -ink.top() - metrics.ascent());
}

QSize EKycText::sizeHint() const {
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (const QString& line : text().split(QLatin1Char('\n'))) widest = qMax(widest, metrics.horizontalAdvance(line));
    const QMargins margins = contentsMargins();
    int width = qCeil(widest) + margins.left() + margins.right() + 2 * margin() + 1;
    // The label's own line breaking may want a pixel or two more than the advance for the text to stay
    // on its lines; a width it would wrap at makes a layout that places it by its hint squeeze it.
    const int unwrapped = heightForWidth(QWIDGETSIZE_MAX / 2);
    for (int extra = 0; extra < 8 && heightForWidth(width) > unwrapped; ++extra) ++width;
    return {width, heightForWidth(width)};
}

EKycMediumText::EKycMediumText(const QString& text, double fontSize, QFont::Weight fontWeight, QFont::Style fontStyle,
                               Qt::Alignment textAlign, QWidget* parent)
    : EKycText(text, EKycFonts::font(EKycFonts::kMedium, fontSize, fontWeight, fontStyle),
               colors::color(colors::kMediumText), textAlign, parent) {}

}  // namespace ekyc
