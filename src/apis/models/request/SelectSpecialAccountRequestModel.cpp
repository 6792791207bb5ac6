/*
 * Turns the account-number reservation into JSON text: a two-entry table maps accountNumber as
 * text and isPhone as a flag, and toJson writes them in that order and encodes the result.
 */
#include "apis/models/request/SelectSpecialAccountRequestModel.h"

#include "apis/models/JsonFields.h"

namespace ekyc {
namespace {
const json_fields::FieldTable<SelectSpecialAccountRequestModel>& fields() {
    using F = json_fields::Fields<SelectSpecialAccountRequestModel>;
    using M = SelectSpecialAccountRequestModel;
    static const json_fields::FieldTable<M> table = {
        F::text("accountNumber", &M::accountNumber),
        F::flag("isPhone", &M::isPhone),
    };
    return table;
}
}  // namespace

QString SelectSpecialAccountRequestModel::toJson() const { return encodeJson(json_fields::writeObject(*this, fields())); }

}  // namespace ekyc
