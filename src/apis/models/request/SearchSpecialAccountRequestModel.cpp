/*
 * Turns the special-account search into JSON text via a three-entry table: range and suffix as
 * text and isPhone as a flag, written in table order.
 */
#include "apis/models/request/SearchSpecialAccountRequestModel.h"

#include "apis/models/JsonFields.h"

namespace ekyc {
namespace {
// Built once and shared.
const json_fields::FieldTable<SearchSpecialAccountRequestModel>& fields() {
    using F = json_fields::Fields<SearchSpecialAccountRequestModel>;
    using M = SearchSpecialAccountRequestModel;
    static const json_fields::FieldTable<M> table = {
        F::text("range", &M::range),
        F::text("suffix", &M::suffix),
        F::flag("isPhone", &M::isPhone),
    };
    return table;
}
}  // namespace

QString SearchSpecialAccountRequestModel::toJson() const { return encodeJson(json_fields::writeObject(*this, fields())); }

}  // namespace ekyc
