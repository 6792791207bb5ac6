#pragma once
#include <QPointer>
#include <QString>
#include <vector>
#include <qcoro/qcorotask.h>

#include "apis/models/response/StepOneResponseModel.h"
#include "platform/BuildContext.h"
#include "platform/CameraService.h"
#include "platform/ChangeNotifier.h"
#include "platform/Route.h"

namespace ekyc {

// The registration's shared store: phone number, identity-document number, partner code, cameras,
// the last registration answer and the OTP session. Lives for the whole run, and says when a
// registration starts another lead.
class EKycStepOneNotifier : public ChangeNotifier {
    Q_OBJECT
public:
    static constexpr int kPhoneLength = 10;
    static constexpr int kIdMaxLength = 12;
    static inline const QString kPhoneError = QStringLiteral("Định dạng số điện thoại không đúng, vui lòng thử lại.");
    static inline const QString kIdError = QStringLiteral("Số CMND không đúng định dạng");

    const QString& errorPhoneNumber() const { return errorPhoneNumber_; }
    const QString& phoneNumber() const { return phoneNumber_; }
    const QString& partnerCode() const { return partnerCode_; }
    const QString& errorIdNumber() const { return errorIdNumber_; }
    const QString& idNumber() const { return idNumber_; }
    bool isLoading() const { return isLoading_; }
    const std::vector<CameraDescription>& cameras() const { return cameras_; }
    const StepOneResponseModel& stepOneResponseModel() const { return stepOneResponseModel_; }
    const QString& sessionToConfirmed() const { return sessionToConfirmed_; }

    void setPhoneNumber(const QString& value);
    void validatePhoneNumber();
    void setIdNumber(const QString& value);
    void setPartnerCode(const QString& code) { partnerCode_ = code; }
    void setCameras(std::vector<CameraDescription> cameras) { cameras_ = std::move(cameras); }
    void setIsLoading(bool value);
    void setStepOneResponseModel(const StepOneResponseModel& model);
    void setSessionToConfirmed(const QString& session);

    static bool isValidPhoneNumber(const QString& phone);

signals:
    // A registration has moved on with another phone or identity-document number than the last one:
    // whatever a holder kept of the last lead is not this lead's. The same lead coming back says nothing.
    void leadStarted();

public:

    // Validates and starts the registration (not awaited).
    void onSubmit(const BuildContext& context);
    // Registers (or moves the record to the new phone number) and routes by the lead status.
    QCoro::Task<void> callStepOne(BuildContext context, bool changePhone);
    // The OTP screen's re-sends; beyond the limit they close `otpScreen` instead of sending.
    QCoro::Task<void> resendOtp(BuildContext context, QPointer<Route> otpScreen);
    QCoro::Task<void> resendOtpStepFour(BuildContext context, QPointer<Route> otpScreen);

private:
    void showLead02Dialog(const BuildContext& context, const QString& phoneDB);
    // False (after closing the OTP screen) when the re-send limit is passed.
    bool countResend(const BuildContext& context, const QPointer<Route>& otpScreen);
    // The lead a registration moves on with; says leadStarted when it is another one.
    void takeRegisteredLead(const QString& phone, const QString& pid);

    QString errorPhoneNumber_;
    QString phoneNumber_;
    QString partnerCode_;
    QString errorIdNumber_;
    QString idNumber_;
    std::vector<CameraDescription> cameras_;
    bool isLoading_ = false;
    StepOneResponseModel stepOneResponseModel_;
    QString sessionToConfirmed_;
    QString leadPhone_;
    QString leadPid_;
};

}  // namespace ekyc
