#pragma once
#include <QString>

#include "components/EKycPage.h"

class QLabel;
class QTimer;

namespace ekyc {

class EKycButtonAction;
class EKycOTPEditTexts;
class EKycTextButton;

// Confirms a one-time password sent by SMS: six digit boxes, a 180-second countdown that gates
// the re-send link, and the confirmation in mode "OTP_STEP_ONE" (registration) or
// "OTP_STEP_FOUR" (the contract).
class EKycOtp : public EKycPage {
    Q_OBJECT
public:
    static inline const QString kStepOne = QStringLiteral("OTP_STEP_ONE");
    static inline const QString kStepFour = QStringLiteral("OTP_STEP_FOUR");
    static constexpr int kCountdownSeconds = 180;

    // `code`: the lead status of the answer that sent the OTP ("LEAD-01" or "LEAD-09").
    EKycOtp(BuildContext context, QString type, QString code, QWidget* parent = nullptr);

    const QString& type() const { return type_; }
    const QString& code() const { return code_; }
    int countdown() const { return countdown_; }
    bool isExpired() const { return isExpired_; }
    EKycOTPEditTexts* boxes() const { return boxes_; }

    // Length of one countdown tick (1,000 ms); tests shorten it. 0 restores the default.
    static void setTickMsForTesting(int ms);

protected:
    void showEvent(QShowEvent* event) override;
    void refresh() override;

private:
    void startTimer();
    void onTick();
    void onResendPressed();
    void onConfirmPressed();
    void onBackPressed();
    QWidget* buildHeader();
    QWidget* buildCountdown();
    QWidget* buildButtons();
    void showCountdown();
    QString explanationText() const;

    QString type_;
    QString code_;
    QTimer* timer_;
    int countdown_ = kCountdownSeconds;
    bool isExpired_ = false;
    bool focusedOnce_ = false;
    QLabel* explanation_ = nullptr;
    EKycOTPEditTexts* boxes_;
    QLabel* seconds_ = nullptr;
    EKycTextButton* resend_ = nullptr;
    EKycButtonAction* confirm_ = nullptr;
};

}  // namespace ekyc
