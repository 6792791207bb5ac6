/*
 * Posts the account-number search, select and unselect requests through postForAnswer, returning
 * its task unawaited.
 */
#include "apis/StepTwoApi.h"

#include "apis/StepAnswer.h"
#include "apis/models/request/SelectSpecialAccountRequestModel.h"

namespace ekyc {

QCoro::Task<SearchSpecialAccountResponseModel> StepTwoApi::searchSpecialAccount(
    const SearchSpecialAccountRequestModel& request) const {
    // The caller's request model is serialised exactly as given.
    return postForAnswer<SearchSpecialAccountResponseModel>(
        QStringLiteral("user-api/lead-auth/private/api/search/special-account"), request.toJson());
}

QCoro::Task<SelectAccountResponseModel> StepTwoApi::selectSpecialAccount(const QString& accountNumber,
                                                                         bool isPhone) const {
    // The isPhone flag travels in the body next to the account number.
    const SelectSpecialAccountRequestModel request{accountNumber, isPhone};
    return postForAnswer<SelectAccountResponseModel>(QStringLiteral("user-api/lead-auth/private/api/select/special-account"),
                                               request.toJson());
}

QCoro::Task<StepTwoUnSelectSpecialAccountResponseModal> StepTwoApi::uselectedSpecialAccount() const {
    // Unselecting sends no body.
    return postForAnswer<StepTwoUnSelectSpecialAccountResponseModal>(
        QStringLiteral("user-api/lead-auth/private/api/un-selected/special-account"), std::nullopt);
}

}  // namespace ekyc
