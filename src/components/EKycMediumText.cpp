#include "components/EKycMediumText.h"

#include <QFontMetrics>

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
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString& line : text().split(QLatin1Char('\n'))) widest = qMax(widest, metrics.horizontalAdvance(line));
    const QMargins margins = contentsMargins();
    const int width = widest + margins.left() + margins.right() + 2 * margin() + 1;
    return {width, heightForWidth(width)};
}

EKycMediumText::EKycMediumText(const QString& text, double fontSize, QFont::Weight fontWeight, QFont::Style fontStyle,
                               Qt::Alignment textAlign, QWidget* parent)
    : EKycText(text, EKycFonts::font(EKycFonts::kMedium, fontSize, fontWeight, fontStyle),
               colors::color(colors::kMediumText), textAlign, parent) {}

}  // namespace ekyc
