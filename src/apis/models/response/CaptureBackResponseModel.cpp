/*
 * Maps the back-image answer to and from JSON. Its data block uses a three-entry text table, and
 * the whole answer uses the envelope table plus data; each table is built once and passed to the
 * macro that supplies fromJson and toJson.
 */
#include "apis/models/response/CaptureBackResponseModel.h"

namespace ekyc {
namespace {
const json_fields::FieldTable<CaptureBackResponseModel::Data>& dataFields() {
    using F = json_fields::Fields<CaptureBackResponseModel::Data>;
    static const json_fields::FieldTable<CaptureBackResponseModel::Data> table = {
        F::text("issueDate", &CaptureBackResponseModel::Data::issueDate),
        F::text("issueLoc", &CaptureBackResponseModel::Data::issueLoc),
        F::text("type", &CaptureBackResponseModel::Data::type),
    };
    return table;
}

const json_fields::FieldTable<CaptureBackResponseModel>& modelFields() {
    static const auto table = envelopeWithData<CaptureBackResponseModel>();
    return table;
}
}  // namespace

EKYC_JSON_TABLE_METHODS(CaptureBackResponseModel::Data, "CaptureBackResponseModel.Data", dataFields)
EKYC_JSON_TABLE_METHODS(CaptureBackResponseModel, "CaptureBackResponseModel", modelFields)

}  // namespace ekyc
