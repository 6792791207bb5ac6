/*
 * Wraps each step-four endpoint in one call to the shared step-answer helpers: GET for the lead,
 * card, referrer and province reads, POST for the two submissions and the final OTP registration
 * and confirmation. Each method returns the helper's task unawaited, so the status check, toast
 * and model decoding happen in readStepAnswer once the caller awaits it; only the referrer lookup
 * adds a step of its own.
 */
#include "apis/StepFourApi.h"

#include <QUrl>

#include "apis/SecretMask.h"
#include "apis/StepAnswer.h"
#include "apis/models/request/StepFourOTPConfirmRequestModel.h"
#include "platform/Console.h"

namespace ekyc {
namespace {

// A coroutine of its own so the log line is written after the answer arrives; if the lookup
// throws, the rethrow at co_await skips the print.
QCoro::Task<DAOResponseModel> getReferrer(QString path) {
    QCoro::Task<DAOResponseModel> lookup = getForAnswer<DAOResponseModel>(std::move(path));
    DAOResponseModel answer = co_await std::move(lookup);
    // The referrer's name is personal: the line says only whether one came back.
    QString shown;
    // An empty name leaves `shown` empty, so the line ends after its tag; any other name prints
    // only the mask.
    if (!answer.data.name.isEmpty()) shown = QString::fromLatin1(SecretMask::kMask);
    Console::print(QStringLiteral("AAAA: ") + shown);
    co_return answer;
}

}  // namespace

QCoro::Task<LeadInfoResponseModel41> StepFourApi::getLeadInfo41() const {
    return getForAnswer<LeadInfoResponseModel41>(QStringLiteral("user-api/lead-auth/private/api/get-lead"));
}

QCoro::Task<LeadInfoResponseModel> StepFourApi::getLeadInfo42() const {
    return getForAnswer<LeadInfoResponseModel>(QStringLiteral("user-api/lead-auth/private/api/leadInfo"));
}

QCoro::Task<CardInfoResponseModel> StepFourApi::getListCards() const {
    return getForAnswer<CardInfoResponseModel>(QStringLiteral("user-api/lead-auth/private/api/cardInfo"));
}

// For example a typed code "12&x=1" is sent as daoNumber=12%26x%3D1, a single value.
QCoro::Task<DAOResponseModel> StepFourApi::getDAO(const QString& daoNumber) const {
    // The typed code is query data: encoded, it cannot add parameters or change the path.
    return getReferrer(QStringLiteral("user-api/lead-auth/private/api/daoInfo?daoNumber=") +
                       QString::fromLatin1(QUrl::toPercentEncoding(daoNumber)));
}

QCoro::Task<ProvinceResponseModel> StepFourApi::getProvinceHasBranch() const {
    // False routes through getNoLog, keeping the long list off the console; a non-200 status still
    // toasts and throws.
    return getForAnswer<ProvinceResponseModel>(QStringLiteral("user-api/static/province/find-all?hasBranch=true"), false);
}

QCoro::Task<ProvinceResponseModel> StepFourApi::getProvinceNotHasBranch() const {
    return getForAnswer<ProvinceResponseModel>(QStringLiteral("user-api/static/province/find-all?hasBranch=false"), false);
}

QCoro::Task<BaseResponseModel> StepFourApi::submitFourPointOne(const FourPointOneRequestModel& request) const {
    return postForAnswer<BaseResponseModel>(QStringLiteral("user-api/lead-auth/private/api/additional/information"),
                                      request.toJson());
}

QCoro::Task<BaseResponseModel> StepFourApi::submitFourPointTwo(const FourPointTwoRequestModel& request) const {
    return postForAnswer<BaseResponseModel>(QStringLiteral("user-api/lead-auth/private/api/stepFourSubmit"),
                                      request.toJson());
}

QCoro::Task<StepOneResponseModel> StepFourApi::registerOTPFinalStep() const {
    // std::nullopt posts with no body at all.
    return postForAnswer<StepOneResponseModel>(QStringLiteral("user-api/lead-auth/private/api/registerOTP"), std::nullopt);
}

QCoro::Task<FinishResponseModel> StepFourApi::stepFourConfirmOtp(const QString& sessionToConfirmed,
                                                                 const QString& otp) const {
    const StepFourOTPConfirmRequestModel request{sessionToConfirmed, otp};
    return postForAnswer<FinishResponseModel>(QStringLiteral("/user-api/lead-auth/private/api/confirmOTP"),
                                        request.toJson());
}

}  // namespace ekyc
