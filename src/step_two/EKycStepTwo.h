#pragma once
#include <QString>

#include "step_one/EKycPage.h"

namespace ekyc {

class EKycTextInput;

// Step two: the customer chooses the account number, either the phone number or a special
// number searched by its last digits, or declines a special number.
class EKycStepTwo : public EKycPage {
    Q_OBJECT
public:
    EKycStepTwo(BuildContext context, QString lastStep, QWidget* parent = nullptr);

    const QString& lastStep() const { return lastStep_; }
    EKycTextInput* tailField() const { return tailField_; }

private:
    void rebuild();
    QWidget* buildTop();
    QWidget* buildBottom();
    void announceChips();

    QString lastStep_;
    EKycRebuildSlot* top_;
    EKycTextInput* tailField_;
    EKycRebuildSlot* bottom_;
};

}  // namespace ekyc
