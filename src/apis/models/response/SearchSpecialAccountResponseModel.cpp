/*
 * Maps the special-account search answer using three tables: a six-key table for one offer, a
 * thirteen-list table that files offers under "vip3" through "vip15", and the envelope around it.
 * EKYC_JSON_TABLE_METHODS gives each struct its declared conversions.
 */
#include "apis/models/response/SearchSpecialAccountResponseModel.h"

namespace ekyc {
namespace {
const json_fields::FieldTable<DataItem>& itemFields() {
    using F = json_fields::Fields<DataItem>;
    // The fees stay text, while vatAmount is read with the decimal builder into a double that is
    // 0.0 until set.
    static const json_fields::FieldTable<DataItem> table = {
        F::text("account", &DataItem::account),
        F::text("onlineFeeAmount", &DataItem::onlineFeeAmount),
        F::text("offlineFeeAmount", &DataItem::offlineFeeAmount),
        F::text("feeCurrency", &DataItem::feeCurrency),
        F::decimal("vatAmount", &DataItem::vatAmount),
        F::text("vipCode", &DataItem::vipCode),
    };
    return table;
}

const json_fields::FieldTable<SearchSpecialAccountResponseModel::Data>& dataFields() {
    using D = SearchSpecialAccountResponseModel::Data;
    using F = json_fields::Fields<D>;
    // Each key holds one list of DataItem. A new length group needs both a member in the header
    // and an entry here.
    static const json_fields::FieldTable<D> table = {
        F::list("vip3", &D::vip3),   F::list("vip4", &D::vip4),   F::list("vip5", &D::vip5),
        F::list("vip6", &D::vip6),   F::list("vip7", &D::vip7),   F::list("vip8", &D::vip8),
        F::list("vip9", &D::vip9),   F::list("vip10", &D::vip10), F::list("vip11", &D::vip11),
        F::list("vip12", &D::vip12), F::list("vip13", &D::vip13), F::list("vip14", &D::vip14),
        F::list("vip15", &D::vip15),
    };
    return table;
}

const json_fields::FieldTable<SearchSpecialAccountResponseModel>& modelFields() {
    // The call sets status, code and message to true in the helper's options, where the other
    // models here pass none.
    static const auto table = envelopeWithData<SearchSpecialAccountResponseModel>(
        {.status = true, .code = true, .message = true});
    return table;
}
}  // namespace

EKYC_JSON_TABLE_METHODS(DataItem, "DataItem", itemFields)
EKYC_JSON_TABLE_METHODS(SearchSpecialAccountResponseModel::Data, "SearchSpecialAccountResponseModel.Data", dataFields)
EKYC_JSON_TABLE_METHODS(SearchSpecialAccountResponseModel, "SearchSpecialAccountResponseModel", modelFields)

}  // namespace ekyc
