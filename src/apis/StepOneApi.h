#pragma once
#include <QString>
#include <qcoro/qcorotask.h>

#include "apis/models/response/StepOneConfirmOTPResponseModel.h"
#include "apis/models/response/StepOneResponseModel.h"

namespace ekyc {

// Registration calls. Each returns the answer model (also for "FAIL") or throws: ApiError
// for an HTTP status other than 200 (after its toast), otherwise what the client threw.
class StepOneApi {
public:
    QCoro::Task<StepOneResponseModel> stepOneSubmit(const QString& phone, const QString& pid,
                                                    const QString& partnerCode) const;
    QCoro::Task<StepOneResponseModel> stepOneSubmitChangePhoneNumber(const QString& phone, const QString& pid,
                                                                     const QString& partnerCode) const;
    QCoro::Task<StepOneConfirmOTPResponseModel> stepOneConfirmOtp(const QString& phone, const QString& pid,
                                                                  const QString& sessionToConfirmed,
                                                                  const QString& otp,
                                                                  const QString& partnerCode) const;
};

}  // namespace ekyc
