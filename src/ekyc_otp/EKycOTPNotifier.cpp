/*
 * Holds the six digits of the code, the busy flag and the counts of re-sends and rejected codes,
 * and runs the two confirmation calls. Each setter ends in notifyListeners, so the boxes and the
 * page follow every change. A confirmation checks the length, raises the busy flag for the current
 * lead and awaits the call. It then navigates, opens a dialog or counts a wrong code; the flag is
 * lowered on exit only while that lead is still current.
 */
#include "ekyc_otp/EKycOTPNotifier.h"

#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include "apis/CallFailure.h"
#include "apis/StepFourApi.h"
#include "apis/StepOneApi.h"
#include "app/StepRouter.h"
#include "helpers/EventHelper.h"
#include "helpers/ToastHelper.h"
#include "helpers/app_data.h"
#include "platform/Console.h"
#include "platform/Navigator.h"
#include "platform/ScreenCall.h"
#include "platform/UrlLauncher.h"
#include "utils/ScopeExit.h"
#include "components/EKycAlertDialog.h"
#include "step_one/EKycStepOneNotifier.h"

namespace ekyc {
namespace {

// The status value that both answers report on acceptance.
const QString kSuccess = QStringLiteral("SUCCESS");

// Stacks the given texts with no spacing in a widget that is returned without a parent, for use as
// a dialog body.
QWidget* paragraphs(const QStringList& texts) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const QString& text : texts) column->addWidget(dialogParagraph(text));
    return body;
}

}  // namespace

// Each digit is at most one character, so the length equals the number of filled boxes: boxes 1
// and 3 filled give a two-character code, and a length of 6 means every box holds a digit.
QString EKycOTPNotifier::otp() const {
    QString code;
    for (const QString& digit : digits_) code += digit;
    return code;
}

bool EKycOTPNotifier::isOtpFull() const {
    for (const QString& digit : digits_)
        if (digit.size() != 1) return false;
    return true;
}

void EKycOTPNotifier::setOtpDigit(int position, const QString& digit) {
    // A position outside 0-5 is ignored and nothing is notified.
    if (position < 0 || position >= kOtpLength) return;
    // left(1) keeps at most one character, which keeps otp() at most six long.
    digits_[size_t(position)] = digit.left(1);
    notifyListeners();
}

void EKycOTPNotifier::clearOtp() {
    for (QString& digit : digits_) digit.clear();
    notifyListeners();
}

// isLoading_ is cleared without a notification of its own; the clearOtp call at the end notifies
// once for all of it.
void EKycOTPNotifier::clearData() {
    wrongOtpCount_ = 0;
    resendOtpCount_ = 0;
    isLoading_ = false;
    clearOtp();
}

void EKycOTPNotifier::setIsLoading(bool value) {
    isLoading_ = value;
    notifyListeners();
}

bool EKycOTPNotifier::increaseResendOtpCount() {
    ++resendOtpCount_;
    // The count is never reset here: calls 1 to 3 are allowed, and the fourth and every later call
    // show the limit message and answer false.
    const bool allowed = resendOtpCount_ <= kMaxResends;
    if (!allowed) ToastHelper::showError(kLimitMessage);
    notifyListeners();
    return allowed;
}

void EKycOTPNotifier::increaseWrongOtpCount(const BuildContext& context, const QPointer<Route>& otpScreen) {
    ++wrongOtpCount_;
    // With a limit of 3, the fourth rejected code in a row trips this; resetting the count lets
    // the next OTP screen start again from zero.
    if (wrongOtpCount_ > kMaxWrongCodes) {
        wrongOtpCount_ = 0;
        ToastHelper::showError(kLimitMessage);
        // The OTP screen itself, not the toast that has just opened above it.
        if (otpScreen) context.navigator().removeRoute(otpScreen);
    }
    notifyListeners();
}

QCoro::Task<void> EKycOTPNotifier::stepOneConfirmOTP(BuildContext context, QPointer<Route> otpScreen) {
    // A code with an empty box is refused before any busy state is raised or any call is made.
    if (otp().size() != kOtpLength) {
        ToastHelper::showError(kLengthMessage);
        co_return;
    }
    const Question::Asking lead = lead_.current();
    setIsLoading(true);
    // The busy state is its lead's: another lead has lowered it already, and may have raised its own.
    const ScopeExit idle(lead.ifCurrent([this] { setIsLoading(false); }));
    try {
        // Named values only in the co_await: GCC 12 destroys temporaries there twice.
        const auto& stepOne = context.read<EKycStepOneNotifier>();
        const QString phone = stepOne.phoneNumber(), pid = stepOne.idNumber(), code = otp();
        const QString session = stepOne.sessionToConfirmed(), partner = stepOne.partnerCode();
        QCoro::Task<StepOneConfirmOTPResponseModel> request = whileShown(
            context.askingFor(lead), [&] { return StepOneApi().stepOneConfirmOtp(phone, pid, session, code, partner); });
        const StepOneConfirmOTPResponseModel answer = co_await std::move(request);
        // Reached only when the call answered: the digits are cleared whatever the status, which
        // empties the boxes. A thrown failure skips this line and keeps them.
        clearOtp();
        if (answer.status == kSuccess) {
            wrongOtpCount_ = 0;  // an accepted code ends the run of wrong ones
            // Among accepted answers, these two codes open a dialog instead of moving on.
            if (answer.code == QLatin1String("LEAD-04")) {
                showAppOwnerDialog(context);
            } else if (answer.code == QLatin1String("LEAD-05")) {
                showMessageDialog(context, answer.message);
            } else {
                EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_OTP"));
                // An accepted answer without a token is treated as a failure, and the screen
                // stays.
                if (!answer.data.jwt.isEmpty()) {
                    AppData::instance().setValue(QStringLiteral("JWT"), answer.data.jwt);
                    navigateLastStep(context, otpScreen, answer.data.lastStep, answer.data.type);
                } else {
                    ToastHelper::showError(kFailureMessage);
                }
            }
        } else {
            increaseWrongOtpCount(context, otpScreen);
        }
    } catch (const std::exception& e) {
        Console::print(QString::fromUtf8(e.what()));
        ToastHelper::showError(kFailureMessage);
    }
}

QCoro::Task<void> EKycOTPNotifier::stepFourConfirmOTP(BuildContext context, QPointer<Route> otpScreen) {
    // Unlike step one, this path also notifies listeners when it refuses a short code.
    if (otp().size() != kOtpLength) {
        ToastHelper::showError(kLengthMessage);
        notifyListeners();
        co_return;
    }
    const Question::Asking lead = lead_.current();
    setIsLoading(true);
    const ScopeExit idle(lead.ifCurrent([this] { setIsLoading(false); }));
    try {
        const QString session = context.read<EKycStepOneNotifier>().sessionToConfirmed();
        const QString code = otp();
        QCoro::Task<FinishResponseModel> request =
            whileShown(context.askingFor(lead), [&] { return StepFourApi().stepFourConfirmOtp(session, code); });
        // Here the digits are kept, whatever the answer.
        const FinishResponseModel answer = co_await std::move(request);
        if (answer.status == kSuccess) {
            wrongOtpCount_ = 0;  // an accepted code ends the run of wrong ones
            EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_CONFIRM_OTP"));
            // The success screen is pushed on top; the OTP screen is not removed here.
            context.navigator().push(createSuccessScreen(context, answer));
        } else {
            increaseWrongOtpCount(context, otpScreen);
        }
    } catch (const std::exception& e) {
        reportCallFailure(e);
    }
}

void EKycOTPNotifier::navigateLastStep(const BuildContext& context, const QPointer<Route>& otpScreen,
                                       const QString& lastStep, const QString& type) {
    const StepTarget target = routeAfterOtp(lastStep, type);
    // A last step that maps to no screen leaves the OTP screen in place.
    if (target.screen == StepScreen::none) return;
    // Pushed before the OTP screen is removed; with a null otpScreen, from a screen already
    // closed, this only pushes.
    context.navigator().push(createStepScreen(context, target));
    if (otpScreen) context.navigator().removeRoute(otpScreen);
}

void EKycOTPNotifier::showAppOwnerDialog(const BuildContext& context) {
    const QStringList texts = {
        QStringLiteral("Quý khách đã sở hữu tài khoản Korvel Zuv, vui lòng đăng nhập Korvel Zuv để thực hiện mở tài "
                       "khoản mới."),
        QStringLiteral("Trường hợp quên thông tin, Quý khách vui lòng liên hệ hotline ") + kHotline +
            QStringLiteral(" hoặc ra chi nhánh gần nhất để được hỗ trợ.")};
    EKycAlertDialog::open(context, new EKycAlertDialog(QStringLiteral("alert_dialog_lead_04"), QStringLiteral("Thông báo"),
                                                       paragraphs(texts), {EKycAlertDialog::Action{QStringLiteral("Đồng ý"), {}}}));
}

void EKycOTPNotifier::showMessageDialog(const BuildContext& context, const QString& message) {
    EKycAlertDialog::open(context,
                          new EKycAlertDialog(QStringLiteral("alert_dialog_lead_05"), QStringLiteral("Thông báo"),
                                              paragraphs({message}),
                                              {EKycAlertDialog::Action{QStringLiteral("Đồng ý"), [] { openUrl(); }}}));
}

void EKycOTPNotifier::openUrl() {
    // A launch that reports failure shows the not-found message instead.
    if (!UrlLauncher::launch(QUrl(kAppLink))) ToastHelper::show(kAppLinkMissing);
}

}  // namespace ekyc
