#include "apis/StepTwoApi.h"

#include "apis/StepAnswer.h"
#include "apis/models/request/SelectSpecialAccountRequestModel.h"

namespace ekyc {
namespace {

template <class Model>
QCoro::Task<Model> postFor(QString path, std::optional<QString> body) {
    QCoro::Task<ApiResponse> request = ApiHelper().post(path, std::move(body));
    const ApiResponse response = co_await std::move(request);
    co_return readStepAnswer<Model>(response);
}

}  // namespace

QCoro::Task<SearchSpecialAccountResponseModel> StepTwoApi::searchSpecialAccount(
    const SearchSpecialAccountRequestModel& request) const {
    return postFor<SearchSpecialAccountResponseModel>(
        QStringLiteral("user-api/lead-auth/private/api/search/special-account"), request.toJson());
}

QCoro::Task<SelectAccountResponseModel> StepTwoApi::selectSpecialAccount(const QString& accountNumber,
                                                                         bool isPhone) const {
    const SelectSpecialAccountRequestModel request{accountNumber, isPhone};
    return postFor<SelectAccountResponseModel>(QStringLiteral("user-api/lead-auth/private/api/select/special-account"),
                                               request.toJson());
}

QCoro::Task<StepTwoUnSelectSpecialAccountResponseModal> StepTwoApi::uselectedSpecialAccount() const {
    return postFor<StepTwoUnSelectSpecialAccountResponseModal>(
        QStringLiteral("user-api/lead-auth/private/api/un-selected/special-account"), std::nullopt);
}

}  // namespace ekyc
