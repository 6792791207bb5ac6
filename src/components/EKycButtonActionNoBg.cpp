/*
 * Gives the secondary button its look: a translucent white fill with a 1-px grey border and grey
 * label. It has no disabled or loading state.
 */
#include "components/EKycButtonActionNoBg.h"

#include "components/EKycColors.h"

namespace ekyc {

EKycButtonActionNoBg::EKycButtonActionNoBg(const QString& text, std::function<void()> onPressed, QWidget* parent)
    : EKycButtonBase(text, parent) {
    connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
        if (onPressed) onPressed();
    });
}

EKycButtonLook EKycButtonActionNoBg::look() const {
    return {colors::color(colors::kSecondaryButton), colors::color(colors::kButtonBorder), 1,
            colors::color(colors::kButtonBorder)};
}

}  // namespace ekyc
