/*
 * Builds each registration request from the caller's phone, pid and partner code plus ApiHelper's
 * client identifier, and posts it through postForAnswer, which decodes a 200 answer into the model
 * or toasts and throws. No method keeps state, so the order of the calls is left to the caller.
 */
#include "apis/StepOneApi.h"

#include "apis/StepAnswer.h"
#include "apis/models/request/StepOneConfirmOTPRequestModel.h"
#include "apis/models/request/StepOneRequestModel.h"

namespace ekyc {

QCoro::Task<StepOneResponseModel> StepOneApi::stepOneSubmit(const QString& phone, const QString& pid,
                                                            const QString& partnerCode) const {
    // Submission and phone change build the same request model and differ only in path, so a
    // change to that model's fields reaches both.
    const StepOneRequestModel request{phone, pid, ApiHelper::clientId(), partnerCode};
    return postForAnswer<StepOneResponseModel>(QStringLiteral("user-api/lead-auth/public/api/register"), request.toJson());
}

QCoro::Task<StepOneResponseModel> StepOneApi::stepOneSubmitChangePhoneNumber(const QString& phone,
                                                                             const QString& pid,
                                                                             const QString& partnerCode) const {
    const StepOneRequestModel request{phone, pid, ApiHelper::clientId(), partnerCode};
    return postForAnswer<StepOneResponseModel>(QStringLiteral("user-api/lead-auth/public/api/update-phone"),
                                         request.toJson());
}

QCoro::Task<StepOneConfirmOTPResponseModel> StepOneApi::stepOneConfirmOtp(const QString& phone, const QString& pid,
                                                                          const QString& sessionToConfirmed,
                                                                          const QString& otp,
                                                                          const QString& partnerCode) const {
    // Confirmation repeats the phone, pid and client identifier beside the session and the typed
    // code.
    const StepOneConfirmOTPRequestModel request{phone, pid, ApiHelper::clientId(), sessionToConfirmed, otp, partnerCode};
    return postForAnswer<StepOneConfirmOTPResponseModel>(QStringLiteral("/user-api/lead-auth/public/api/confirmOTP"),
                                                   request.toJson());
}

}  // namespace ekyc
