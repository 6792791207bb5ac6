#pragma once
#include <QPointer>
#include <QString>
#include <array>
#include <qcoro/qcorotask.h>

#include "platform/BuildContext.h"
#include "platform/ChangeNotifier.h"
#include "platform/Question.h"
#include "platform/Route.h"

namespace ekyc {

// The OTP screen's store: the six typed digits, the busy flag and the two attempt counters; it
// performs both confirmations. Lives for the whole run.
class EKycOTPNotifier : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr int kOtpLength = 6;
    static constexpr int kMaxResends = 3;
    static constexpr int kMaxWrongCodes = 3;
    static inline const QString kLimitMessage =
        QStringLiteral("Quý khách thực hiện quá số lần cho phép, vui lòng thực hiện lại.");
    static inline const QString kLengthMessage = QStringLiteral("Mã OTP phải có độ dài 6 ký tự.");
    static inline const QString kFailureMessage = QStringLiteral("Có lỗi xảy ra, vui lòng thử lại sau");
    static inline const QString kAppLinkMissing = QStringLiteral("Lỗi không tìm thấy Korvel ZUV");
    // The bank's mobile-app dynamic link and hotline (deployment values).
    static inline const QString kAppLink = QStringLiteral("https://korvelzuv.page.link/dang-ky");
    static inline const QString kHotline = QStringLiteral("1900 6868");

    int wrongOtpCount() const { return wrongOtpCount_; }
    int resendOtpCount() const { return resendOtpCount_; }
    bool isLoading() const { return isLoading_; }
    // The code as the six boxes hold it, by position; shorter than six while a box is empty.
    QString otp() const;
    const QString& otpDigit(int position) const { return digits_.at(size_t(position)); }
    // Every box holds a digit.
    bool isOtpFull() const;

    // Box `position` (0-5) now holds `digit` (one character, or empty when the box was emptied).
    void setOtpDigit(int position, const QString& digit);
    void clearOtp();
    void clearData();
    // Another lead has started: its codes, counts and busy state start from nothing, and a
    // confirmation still running for the last lead answers nobody.
    void forgetLead() {
        lead_.askAgain();
        clearData();
    }
    void setIsLoading(bool value);

    // Counts a re-send; beyond the limit shows the limit message and answers false.
    bool increaseResendOtpCount();
    // Counts a rejected code; beyond the limit resets the count, shows the limit message and
    // closes the OTP screen.
    void increaseWrongOtpCount(const BuildContext& context, const QPointer<Route>& otpScreen);

    QCoro::Task<void> stepOneConfirmOTP(BuildContext context, QPointer<Route> otpScreen);
    QCoro::Task<void> stepFourConfirmOTP(BuildContext context, QPointer<Route> otpScreen);
    // Replaces the OTP screen with the screen of the lead's last step (or stays).
    void navigateLastStep(const BuildContext& context, const QPointer<Route>& otpScreen, const QString& lastStep,
                          const QString& type);
    // Opens the bank's mobile-app link, or says it cannot be found.
    static void openUrl();

private:
    void showAppOwnerDialog(const BuildContext& context);
    void showMessageDialog(const BuildContext& context, const QString& message);

    // The lead the confirmations and their busy state belong to.
    Question lead_;
    int wrongOtpCount_ = 0;
    int resendOtpCount_ = 0;
    bool isLoading_ = false;
    std::array<QString, kOtpLength> digits_;
};

}  // namespace ekyc
