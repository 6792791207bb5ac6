#pragma once
#include <QString>

#include "components/EKycPage.h"

namespace ekyc {

class EKycAccountList;
class EKycBanner;
class EKycButtonAction;
class EKycDropDownButton;
class EKycEditText;
class EKycRadio;
class EKycStepTwoSelectButtons;
class EKycTextInput;

// Step two: the customer chooses the account number, either the phone number or a special
// number searched by its last digits, or declines a special number.
class EKycStepTwo : public EKycPage {
    Q_OBJECT
public:
    EKycStepTwo(BuildContext context, QString lastStep, QWidget* parent = nullptr);

    const QString& lastStep() const { return lastStep_; }
    EKycTextInput* tailField() const { return tailField_; }

protected:
    void refresh() override;

private:
    QWidget* buildTop();
    QWidget* buildTail();
    QWidget* buildBottom();
    void announceChips();

    QString lastStep_;
    EKycRadio* phoneRadio_ = nullptr;
    EKycEditText* phoneField_ = nullptr;
    EKycRadio* tailRadio_ = nullptr;
    EKycTextInput* tailField_ = nullptr;
    QWidget* rangeSection_ = nullptr;
    EKycDropDownButton* range_ = nullptr;
    EKycButtonAction* search_ = nullptr;
    EKycStepTwoSelectButtons* chips_ = nullptr;
    EKycAccountList* offers_ = nullptr;
    QWidget* declineSpinner_ = nullptr;
    QWidget* decline_ = nullptr;
};

}  // namespace ekyc
