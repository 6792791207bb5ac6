#pragma once
#include <vector>
#include <qcoro/qcorotask.h>

#include "platform/CameraService.h"
#include "components/EKycPage.h"

namespace ekyc {

class EKycBanner;
class EKycButtonAction;
class EKycEditText;
class EKycEditTextPhoneNumber;

// The first screen: asks the host for its configuration on opening, takes the phone number and
// the identity-document number and starts the registration. Its back action hands control back
// to the host.
class EKycStepOne : public EKycPage {
    Q_OBJECT
public:
    EKycStepOne(BuildContext context, std::vector<CameraDescription> cameras, QWidget* parent = nullptr);

    const std::vector<CameraDescription>& cameras() const { return cameras_; }

protected:
    void showEvent(QShowEvent* event) override;

    void refresh() override;

private:
    QCoro::Task<void> getConfig();
    void build();

    std::vector<CameraDescription> cameras_;
    EKycBanner* banner_ = nullptr;
    EKycEditTextPhoneNumber* phone_ = nullptr;
    EKycEditText* id_ = nullptr;
    EKycButtonAction* submit_ = nullptr;
    bool backActionSet_ = false;
};

// The step-one back action. On iOS it asks the host on channel "close" and closes the module only
// when the host answers the text "true"; elsewhere it closes the module at once.
QCoro::Task<void> onStepOneBackPressed(BuildContext context);

}  // namespace ekyc
