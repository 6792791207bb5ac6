/*
 * Maps the liveness-video answer to and from JSON. Its data block uses a two-entry text table, and
 * the whole answer uses the envelope table plus data; each is a static built on first use, and the
 * macros supply fromJson and toJson.
 */
#include "apis/models/response/CaptureLivenessResponseModel.h"

namespace ekyc {
namespace {
const json_fields::FieldTable<CaptureLivenessResponseModel::Data>& dataFields() {
    using F = json_fields::Fields<CaptureLivenessResponseModel::Data>;
    static const json_fields::FieldTable<CaptureLivenessResponseModel::Data> table = {
        F::text("issueDate", &CaptureLivenessResponseModel::Data::issueDate),
        F::text("issueLoc", &CaptureLivenessResponseModel::Data::issueLoc),
    };
    return table;
}

const json_fields::FieldTable<CaptureLivenessResponseModel>& modelFields() {
    static const auto table = envelopeWithData<CaptureLivenessResponseModel>();
    return table;
}
}  // namespace

EKYC_JSON_TABLE_METHODS(CaptureLivenessResponseModel::Data, "CaptureLivenessResponseModel.Data", dataFields)
EKYC_JSON_TABLE_METHODS(CaptureLivenessResponseModel, "CaptureLivenessResponseModel", modelFields)

}  // namespace ekyc
