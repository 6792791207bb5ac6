#include "components/EKycMediumText.h"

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
}

EKycMediumText::EKycMediumText(const QString& text, double fontSize, QFont::Weight fontWeight, QFont::Style fontStyle,
                               Qt::Alignment textAlign, QWidget* parent)
    : EKycText(text, EKycFonts::font(EKycFonts::kMedium, fontSize, fontWeight, fontStyle),
               colors::color(colors::kMediumText), textAlign, parent) {}

}  // namespace ekyc
