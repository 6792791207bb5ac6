/*
 * Keeps the step-one form state and runs the registration calls that depend on it. The setters
 * take input one field at a time and notify listeners only when a field is complete or an error
 * changes. onSubmit checks both numbers and hands off to callStepOne. callStepOne submits through
 * whileShown and routes by the answer's lead code to the OTP screen, the LEAD-02 dialog or step
 * two; that dialog's first action calls callStepOne again with changePhone set. Both re-send
 * coroutines first pass through countResend, which asks the OTP notifier whether another send is
 * allowed. After each await, a QPointer is checked so a destroyed notifier is never touched.
 */
#include "step_one/EKycStepOneNotifier.h"

#include <QLabel>
#include <QRegularExpression>

#include "apis/CallFailure.h"
#include "apis/StepFourApi.h"
#include "apis/StepOneApi.h"
#include "app/StepRouter.h"
#include "ekyc_otp/EKycOTPNotifier.h"
#include "ekyc_otp/EKycOtp.h"
#include "helpers/EventHelper.h"
#include "helpers/ToastHelper.h"
#include "helpers/app_data.h"
#include "platform/Console.h"
#include "platform/Navigator.h"
#include "platform/ScreenCall.h"
#include "utils/ScopeExit.h"
#include "components/EKycAlertDialog.h"

namespace ekyc {
namespace {

// Each answer's status is compared with this. Any other value is treated as a failure and shown as
// an error toast.
const QString kSuccess = QStringLiteral("SUCCESS");

// The coroutines here pass only named values to what they co_await and use no conditional
// expressions: GCC 12 destroys such temporaries twice inside a coroutine.
QCoro::Task<StepOneResponseModel> submitRegistration(bool changePhone, const QString& phone, const QString& pid,
                                                     const QString& partner) {
    // Hands back the API's task without awaiting it, so the caller's whileShown wraps whichever
    // request was chosen here.
    if (changePhone) return StepOneApi().stepOneSubmitChangePhoneNumber(phone, pid, partner);
    return StepOneApi().stepOneSubmit(phone, pid, partner);
}

}  // namespace

// Both checks must pass: the length must be exactly kPhoneLength (10), and the text must be a 0,
// then a non-zero digit, then eight digits. For example, "0912345678" passes, "0012345678" fails
// on its second digit, and "912345678" fails on length.
bool EKycStepOneNotifier::isValidPhoneNumber(const QString& phone) {
    // Static, so the pattern is compiled on the first call and reused on every later call.
    static const QRegularExpression pattern(QStringLiteral("^[0]{1,1}[1-9]{1,1}[0-9]{8,8}$"));
    return phone.size() == kPhoneLength && pattern.match(phone).hasMatch();
}

// Input longer than 10 characters is dropped without being stored. Shorter input is stored without
// notifying. Only a full 10-character value clears the error and notifies, so an error already
// shown stays visible until the field is full again.
void EKycStepOneNotifier::setPhoneNumber(const QString& value) {
    if (value.size() > kPhoneLength) return;
    phoneNumber_ = value;
    if (value.size() == kPhoneLength) {
        errorPhoneNumber_.clear();
        notifyListeners();
    }
}

// Only ever sets the error. A valid number leaves any existing error untouched and sends no
// notification.
void EKycStepOneNotifier::validatePhoneNumber() {
    if (isValidPhoneNumber(phoneNumber_)) return;
    errorPhoneNumber_ = kPhoneError;
    notifyListeners();
}

// The error is cleared on every call, even for rejected overlong input. Listeners hear of the
// change only when the value reaches kIdMaxLength (12) characters.
void EKycStepOneNotifier::setIdNumber(const QString& value) {
    errorIdNumber_.clear();
    if (value.size() > kIdMaxLength) return;
    idNumber_ = value;
    if (value.size() == kIdMaxLength) {
        errorIdNumber_.clear();
        notifyListeners();
    }
}

void EKycStepOneNotifier::setIsLoading(bool value) {
    isLoading_ = value;
    notifyListeners();
}

void EKycStepOneNotifier::setStepOneResponseModel(const StepOneResponseModel& model) {
    stepOneResponseModel_ = model;
    notifyListeners();
}

void EKycStepOneNotifier::setSessionToConfirmed(const QString& session) {
    sessionToConfirmed_ = session;
    notifyListeners();
}

// The phone number is checked first, so when both fields are wrong only the phone error appears.
// The ID number passes only at exactly 12 or 9 characters: 10 or 11 characters set kIdError.
void EKycStepOneNotifier::onSubmit(const BuildContext& context) {
    if (!isValidPhoneNumber(phoneNumber_)) {
        errorPhoneNumber_ = kPhoneError;
        notifyListeners();
        return;
    }
    if (idNumber_.size() != 12 && idNumber_.size() != 9) {
        errorIdNumber_ = kIdError;
        notifyListeners();
        return;
    }
    // The returned task is dropped. The request runs on its own and shows its progress through
    // setIsLoading and navigation.
    callStepOne(context, false);
}

QCoro::Task<void> EKycStepOneNotifier::callStepOne(BuildContext context, bool changePhone) {
    // The notifier can be destroyed while the request is pending. self then becomes null, and the
    // code after the await stops there.
    QPointer<EKycStepOneNotifier> self(this);
    setIsLoading(true);
    // Resets loading on every way out of the coroutine, including co_return and a caught
    // exception, as long as the notifier still exists.
    const ScopeExit idle([self] {
        if (self) self->setIsLoading(false);
    });
    try {
        // The field values are copied before the coroutine suspends, so edits made while the
        // request runs do not change what was sent or what takeRegisteredLead later records.
        const QString phone = phoneNumber_, pid = idNumber_, partner = partnerCode_;
        QCoro::Task<StepOneResponseModel> request =
            whileShown(context, [&] { return submitRegistration(changePhone, phone, pid, partner); });
        const StepOneResponseModel answer = co_await std::move(request);
        if (!self) co_return;
        if (answer.status != kSuccess) {
            ToastHelper::showError(answer.message);
        } else {
            EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_ACCOUNT_INPUT"));
            // LEAD-09 and LEAD-01 lead to the OTP screen. The lead is recorded first, so a changed
            // lead is announced before the new screen is pushed.
            if (answer.code == QLatin1String("LEAD-09") || answer.code == QLatin1String("LEAD-01")) {
                takeRegisteredLead(phone, pid);
                setStepOneResponseModel(answer);
                sessionToConfirmed_ = answer.data.sessionToConfirmed;
                context.navigator().push(new EKycOtp(context, EKycOtp::kStepOne, answer.code));
            } else if (answer.code == QLatin1String("LEAD-02")) {
                // LEAD-02 only opens the dialog asking whether to move the existing record to the
                // new number; nothing in the store changes here.
                showLead02Dialog(context, answer.data.phoneDB);
            } else if (!answer.data.jwt.isEmpty()) {
                takeRegisteredLead(phone, pid);
                setStepOneResponseModel(answer);
                sessionToConfirmed_ = answer.data.sessionToConfirmed;
                AppData::instance().setValue(QStringLiteral("JWT"), answer.data.jwt);
                const StepTarget accountNumber{StepScreen::stepTwo, QString()};
                context.navigator().push(createStepScreen(context, accountNumber));
            }
        }
    } catch (const std::exception& e) {
        // Failures thrown by the request end up here; the ScopeExit above still clears loading.
        reportCallFailure(e);
    }
}

void EKycStepOneNotifier::takeRegisteredLead(const QString& phone, const QString& pid) {
    // Submitting the same phone and ID pair again emits nothing. leadStarted is emitted only when
    // either value differs from the last recorded lead.
    if (phone == leadPhone_ && pid == leadPid_) return;
    leadPhone_ = phone;
    leadPid_ = pid;
    emit leadStarted();
}

void EKycStepOneNotifier::showLead02Dialog(const BuildContext& context, const QString& phoneDB) {
    // The dialog's action holds only this QPointer, so tapping it after the notifier is gone does
    // nothing.
    QPointer<EKycStepOneNotifier> self(this);
    auto* body = dialogParagraph(QStringLiteral("Quý khách đã có bản ghi trước đó với số điện thoại ") + phoneDB +
                                 QStringLiteral(", quý khách có chắc muốn thay đổi số điện thoại không?"));
    std::vector<EKycAlertDialog::Action> actions;
    // Submits again with changePhone true, which selects stepOneSubmitChangePhoneNumber. It uses
    // the field values as they are at the moment of the tap.
    actions.push_back({QStringLiteral("Sử dụng SĐT mới"), [self, context] {
                           if (self) self->callStepOne(context, true);
                       }});
    // This action has no callback, so choosing it starts nothing from here.
    actions.push_back({QStringLiteral("Tiếp tục sử dụng SĐT cũ"), {}});
    EKycAlertDialog::open(context, new EKycAlertDialog(QStringLiteral("alert_dialog_lead_02"),
                                                       QStringLiteral("Thông báo"), body, std::move(actions)));
}

// A true result from increaseResendOtpCount means another send is allowed. Otherwise the OTP
// screen is removed if it still exists, and the caller sends nothing.
bool EKycStepOneNotifier::countResend(const BuildContext& context, const QPointer<Route>& otpScreen) {
    if (context.read<EKycOTPNotifier>().increaseResendOtpCount()) return true;
    if (otpScreen) context.navigator().removeRoute(otpScreen);
    return false;
}

// A re-send repeats the plain step-one submit with the stored fields, never the change-phone
// variant, even if the lead was reached by changing the phone number.
QCoro::Task<void> EKycStepOneNotifier::resendOtp(BuildContext context, QPointer<Route> otpScreen) {
    if (!countResend(context, otpScreen)) co_return;
    QPointer<EKycStepOneNotifier> self(this);
    try {
        const QString phone = phoneNumber_, pid = idNumber_, partner = partnerCode_;
        QCoro::Task<StepOneResponseModel> request =
            whileShown(context, [&] { return StepOneApi().stepOneSubmit(phone, pid, partner); });
        const StepOneResponseModel answer = co_await std::move(request);
        if (!self) co_return;
        // On success, the session is replaced only when a new one is returned. A success without a
        // session keeps the old one.
        if (answer.status != kSuccess) {
            ToastHelper::showError(answer.message);
        } else if (!answer.data.sessionToConfirmed.isEmpty()) {
            // The new code belongs to the new session; the first one's no longer confirms.
            sessionToConfirmed_ = answer.data.sessionToConfirmed;
        }
    } catch (const std::exception& e) {
        reportCallFailure(e);
    }
}

// Re-sends through the final-step OTP registration instead of step one. The new session is stored
// through setSessionToConfirmed, which notifies listeners, whereas resendOtp assigns the session
// directly without notifying.
QCoro::Task<void> EKycStepOneNotifier::resendOtpStepFour(BuildContext context, QPointer<Route> otpScreen) {
    if (!countResend(context, otpScreen)) co_return;
    QPointer<EKycStepOneNotifier> self(this);
    try {
        QCoro::Task<StepOneResponseModel> request =
            whileShown(context, [] { return StepFourApi().registerOTPFinalStep(); });
        const StepOneResponseModel answer = co_await std::move(request);
        if (!self) co_return;
        if (answer.status == kSuccess) {
            context.read<EKycStepOneNotifier>().setSessionToConfirmed(answer.data.sessionToConfirmed);
            EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_CONFIRM_OTP_RESEND"));
        } else {
            ToastHelper::showError(answer.message);
        }
    } catch (const std::exception& e) {
        reportCallFailure(e);
    }
}

}  // namespace ekyc
