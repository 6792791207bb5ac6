/*
 * Declares the account-number calls as const methods returning QCoro tasks, with StepOneApi's
 * failure rules.
 */
#pragma once
#include <QString>
#include <qcoro/qcorotask.h>

#include "apis/models/request/SearchSpecialAccountRequestModel.h"
#include "apis/models/response/SearchSpecialAccountResponseModel.h"
#include "apis/models/response/SelectAccountResponseModel.h"
#include "apis/models/response/StepTwoUnSelectSpecialAccountResponseModal.h"

namespace ekyc {

// Account-number calls; failures as for StepOneApi.
class StepTwoApi {
public:
    QCoro::Task<SearchSpecialAccountResponseModel> searchSpecialAccount(
        const SearchSpecialAccountRequestModel& request) const;
    // isPhone is sent beside the account number.
    QCoro::Task<SelectAccountResponseModel> selectSpecialAccount(const QString& accountNumber, bool isPhone) const;
    QCoro::Task<StepTwoUnSelectSpecialAccountResponseModal> uselectedSpecialAccount() const;
};

}  // namespace ekyc
