#include "step_four/EKycStepFourNotifier.h"

#include "apis/CallFailure.h"
#include "apis/StepFourApi.h"
#include "app/StepRouter.h"
#include "ekyc_otp/EKycOtp.h"
#include "helpers/EventHelper.h"
#include "helpers/ToastHelper.h"
#include "platform/Navigator.h"
#include "platform/ScreenCall.h"
#include "step_four/StepFourRecordCopy.h"
#include "step_one/EKycStepOneNotifier.h"
#include "utils/ScopeExit.h"

// The holder's submissions: the two requests as they are sent, their posting with the screens' events
// and the next page, and the final OTP request. Coroutines here pass only named values to what they
// co_await (GCC 12 destroys the temporaries of a conditional expression there twice).

namespace ekyc {
namespace {

using namespace step_four;

const QString kSuccess = QStringLiteral("SUCCESS");

// The permanent address as the current one, when the customer ticked that they are the same.
const Copy<Request41, Request41, QString> kResidentialAsCurrent[] = {
    {&Request41::currentProvince, &Request41::residentialProvince},
    {&Request41::currentProvinceCode, &Request41::residentialProvinceCode},
    {&Request41::currentDistrict, &Request41::residentialDistrict},
    {&Request41::currentDistrictCode, &Request41::residentialDistrictCode},
    {&Request41::currentWard, &Request41::residentialWard},
    {&Request41::currentWardCode, &Request41::residentialWardCode},
};

// The card and delivery members sent empty when the debit card is declined.
QString Request42::* const kCardMembers[] = {
    &Request42::cardRegister,          &Request42::answerQuestion,         &Request42::receiveAtHomeDetail,
    &Request42::receiveAtHomeDistrict, &Request42::receiveAtHomeDistrictCode, &Request42::receiveAtHomeProvince,
    &Request42::receiveAtHomeProvinceCode, &Request42::receiveAtHomeWards, &Request42::receiveAtHomeWardsCode,
};

bool isSecurityQuestion(const QString& code) {
    for (const auto& question : EKycStepFourNotifier::securityQuestions())
        if (code == QLatin1String(question.code)) return true;
    return false;
}

// The events are sent from plain functions, away from the coroutines' conditional temporaries.
void sendInformationConfirmEvent(const QString& gender) {
    const QString label = gender == QLatin1String("0") ? QStringLiteral("Male") : QStringLiteral("Female");
    EventHelper::registerEvent(QStringLiteral("REGISTER_eKYC_INFORMATION_CONFIRM"), QStringLiteral("gender"), label);
}

void sendServiceEvents(bool cardWanted) {
    const QString value = cardWanted ? QStringLiteral("Yes") : QStringLiteral("No");
    EventHelper::registerEvent(QStringLiteral("REGISTER_eKYC_VAS"), QStringLiteral("card_active"), value);
    EventHelper::registerEvent(QStringLiteral("REGISTER_eKYC_VAS_INSIDER"), QStringLiteral("IDC_issue"), value);
}

}  // namespace

FourPointOneRequestModel EKycStepFourNotifier::fourPointOneRequestToSend() {
    Request41 request = fourPointOneRequestModel();
    // Screen 4.1 keeps the typed permanent line in the lead record.
    const QString residentialLine = leadInfoResponseModel41().data.residentialAddress;
    request.residentialAddress = residentialLine;
    if (usePermantAddressAsCurrentAddress_) {
        copyAll(request, fourPointOneRequestModel(), kResidentialAsCurrent);
        request.currentAddress = residentialLine;
    }
    return request;
}

QCoro::Task<void> EKycStepFourNotifier::submitFourPointOne(BuildContext context) {
    if (!validateFourPointOne()) {
        ToastHelper::showError(kIncompleteToast);
        co_return;
    }
    const Request41 request = fourPointOneRequestToSend();
    const QString gender = fourPointOneRequestModel().gender;
    const Question::Asking lead = lead_.current();
    setIsLoading(true);
    // The busy mark is its lead's: another lead has lowered it already, and may have raised its own.
    const ScopeExit idle(lead.ifCurrent([this] { setIsLoading(false); }));
    try {
        QCoro::Task<BaseResponseModel> submission =
            whileShown(context.askingFor(lead), [&] { return StepFourApi().submitFourPointOne(request); });
        const BaseResponseModel answer = co_await std::move(submission);
        if (answer.status == kSuccess) {
            sendInformationConfirmEvent(gender);
            const StepTarget services{StepScreen::stepFourPointTwo, {}};
            context.navigator().push(createStepScreen(context, services));
        }
    } catch (const std::exception& e) {
        reportCallFailure(e);
    }
}

FourPointTwoRequestModel EKycStepFourNotifier::fourPointTwoRequestToSend() {
    const Request42& edited = fourPointTwoRequestModel();
    Request42 request = edited;
    request.daoCode = daoNumber_;
    request.email.clear();
    request.emailRegisterZuv = edited.email;
    if (request.isRegisterCard == false) {
        request.isRegisterCardVirtual = false;
        request.isReceiveAtHome = false;
        for (QString Request42::*member : kCardMembers) (request.*member).clear();
    } else if (!isSecurityQuestion(request.secretQuestion)) {
        // The customer answered the question the panel showed them: the first one.
        request.secretQuestion = QString::fromLatin1(securityQuestions().front().code);
    }
    return request;
}

QCoro::Task<void> EKycStepFourNotifier::submitFourPointTwo(BuildContext context) {
    if (!validateFourPointTwo(context)) co_return;
    const Request42 request = fourPointTwoRequestToSend();
    sendServiceEvents(request.isRegisterCard != false);
    const Question::Asking lead = lead_.current();
    setIsLoading(true);
    const ScopeExit idle(lead.ifCurrent([this] { setIsLoading(false); }));
    try {
        QCoro::Task<BaseResponseModel> submission =
            whileShown(context.askingFor(lead), [&] { return StepFourApi().submitFourPointTwo(request); });
        const BaseResponseModel answer = co_await std::move(submission);
        if (answer.status == kSuccess) {
            const StepTarget confirmation{StepScreen::stepFourConfirm, {}};
            context.navigator().push(createStepScreen(context, confirmation), RouteOptions::fullscreenDialogPage());
        }
    } catch (const std::exception& e) {
        reportCallFailure(e);
    }
}

QCoro::Task<void> EKycStepFourNotifier::registerOTPFinalStep(BuildContext context) {
    const Question::Asking lead = lead_.current();
    isRegisterOTPLoading_ = true;
    notifyListeners();
    // The busy state ends however the request ends, unless another lead has taken the page; the
    // notification says so.
    const ScopeExit idle(lead.ifCurrent([this] {
        isRegisterOTPLoading_ = false;
        notifyListeners();
    }));
    try {
        QCoro::Task<StepOneResponseModel> request =
            whileShown(context.askingFor(lead), [] { return StepFourApi().registerOTPFinalStep(); });
        const StepOneResponseModel answer = co_await std::move(request);
        isRegisterOTPLoading_ = false;
        if (answer.status == kSuccess) {
            context.read<EKycStepOneNotifier>().setSessionToConfirmed(answer.data.sessionToConfirmed);
            context.navigator().push(new EKycOtp(context, EKycOtp::kStepFour, QStringLiteral("LEAD-01")));
        }
    } catch (const std::exception& e) {
        reportCallFailure(e);
    }
}

}  // namespace ekyc
