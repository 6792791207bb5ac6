#pragma once
#include <functional>

#include "components/EKycButtonAction.h"

namespace ekyc {

// The secondary button: translucent white (CCFFFFFF), a 1-px FFC4C4C4 border and label; every
// press calls `onPressed`.
class EKycButtonActionNoBg : public EKycButtonBase {
    Q_OBJECT
public:
    EKycButtonActionNoBg(const QString& text, std::function<void()> onPressed, QWidget* parent = nullptr);

protected:
    EKycButtonLook look() const override;
};

}  // namespace ekyc
