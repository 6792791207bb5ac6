/*
 * Maps the account-number reservation answer through a six-key payload table and the shared
 * envelope table.
 */
#include "apis/models/response/SelectAccountResponseModel.h"

namespace ekyc {
namespace {
const json_fields::FieldTable<SelectAccountResponseModel::Data>& dataFields() {
    using D = SelectAccountResponseModel::Data;
    using F = json_fields::Fields<D>;
    // id uses the integer builder to match its qint64 member, and the other five entries are text.
    static const json_fields::FieldTable<D> table = {
        F::integer("id", &D::id),
        F::text("accountNumber", &D::accountNumber),
        F::text("status", &D::status),
        F::text("createdDate", &D::createdDate),
        F::text("updatedDate", &D::updatedDate),
        F::text("alCode", &D::alCode),
    };
    return table;
}

// The table holds the envelope plus "data", built once by the helper with its default options.
const json_fields::FieldTable<SelectAccountResponseModel>& modelFields() {
    static const auto table = envelopeWithData<SelectAccountResponseModel>();
    return table;
}
}  // namespace

EKYC_JSON_TABLE_METHODS(SelectAccountResponseModel::Data, "SelectAccountResponseModel.Data", dataFields)
EKYC_JSON_TABLE_METHODS(SelectAccountResponseModel, "SelectAccountResponseModel", modelFields)

}  // namespace ekyc
