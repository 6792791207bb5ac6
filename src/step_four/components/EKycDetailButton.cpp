/*
 * A framed text button that draws itself fully and forwards clicks to a callback given once at
 * construction.
 */
#include "step_four/components/EKycDetailButton.h"

#include <QPainter>
#include <QPainterPath>

#include "components/EKycColors.h"
#include "components/EKycFonts.h"
#include "helpers/app_config.h"

namespace ekyc {

EKycDetailButton::EKycDetailButton(const QString& text, std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent) {
    setText(text);
    setFont(EKycFonts::font(EKycFonts::kMedium, 14));
    setCursor(Qt::PointingHandCursor);
    // The callback is moved into the connection, and an empty one makes clicks do nothing.
    connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed) onPressed();
    });
}

// A fixed hint of 63 x 29 whatever the text, so a long text is clipped rather than widening the
// button.
QSize EKycDetailButton::sizeHint() const { return {63, 29}; }

void EKycDetailButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor brand = AppConfig::instance().getColor();
    QPainterPath frame;
    // The half-pixel inset puts the 1-px border on whole pixels inside the widget, so no edge is
    // clipped.
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(frame, colors::color(colors::kSecondaryButton));
    // While held down, a faint black layer darkens the fill under the border.
    if (isDown()) p.fillPath(frame, QColor(0, 0, 0, 0x14));
    p.setPen(QPen(brand, 1));
    p.drawPath(frame);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

}  // namespace ekyc
