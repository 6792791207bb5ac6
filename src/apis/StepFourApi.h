/*
 * Declares the step-four calls as const methods, each returning a QCoro task that yields its
 * answer model or throws under StepOneApi's rules.
 */
#pragma once
#include <QString>
#include <qcoro/qcorotask.h>

#include "apis/models/request/FourPointOneRequestModel.h"
#include "apis/models/request/FourPointTwoRequestModel.h"
#include "apis/models/response/BaseResponseModel.h"
#include "apis/models/response/CardInfoResponseModel.h"
#include "apis/models/response/DAOResponseModel.h"
#include "apis/models/response/FinishResponseModel.h"
#include "apis/models/response/LeadInfoResponseModel.h"
#include "apis/models/response/LeadInfoResponseModel41.h"
#include "apis/models/response/ProvinceResponseModel.h"
#include "apis/models/response/StepOneResponseModel.h"

namespace ekyc {

// Account set-up and completion calls; failures as for StepOneApi.
class StepFourApi {
public:
    QCoro::Task<LeadInfoResponseModel41> getLeadInfo41() const;
    QCoro::Task<LeadInfoResponseModel> getLeadInfo42() const;
    QCoro::Task<CardInfoResponseModel> getListCards() const;
    // The code is customer text, percent-encoded into the query; the referrer's name in the answer
    // is never printed.
    QCoro::Task<DAOResponseModel> getDAO(const QString& daoNumber) const;
    // Same endpoint as the next method, differing only in hasBranch; neither logs its answer.
    QCoro::Task<ProvinceResponseModel> getProvinceHasBranch() const;
    QCoro::Task<ProvinceResponseModel> getProvinceNotHasBranch() const;
    QCoro::Task<BaseResponseModel> submitFourPointOne(const FourPointOneRequestModel& request) const;
    QCoro::Task<BaseResponseModel> submitFourPointTwo(const FourPointTwoRequestModel& request) const;
    QCoro::Task<StepOneResponseModel> registerOTPFinalStep() const;
    // The session and the typed code travel together in one request body.
    QCoro::Task<FinishResponseModel> stepFourConfirmOtp(const QString& sessionToConfirmed, const QString& otp) const;
};

}  // namespace ekyc
