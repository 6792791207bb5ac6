/*
 * Maps the step-one OTP confirmation answer through a nine-key payload table and an envelope table
 * built by envelopeWithData. EKYC_JSON_TABLE_METHODS binds both to the declared fromJson and
 * toJson.
 */
#include "apis/models/response/StepOneConfirmOTPResponseModel.h"

namespace ekyc {
namespace {
const json_fields::FieldTable<StepOneConfirmOTPResponseModel::Data>& dataFields() {
    using D = StepOneConfirmOTPResponseModel::Data;
    using F = json_fields::Fields<D>;
    // The keys are the step-one answer's payload keys plus a leading integer id. showData uses the
    // flag builder to match its bool member.
    static const json_fields::FieldTable<D> table = {
        F::integer("id", &D::id),          F::text("jwt", &D::jwt),
        F::text("sessionToConfirmed", &D::sessionToConfirmed),
        F::text("phoneInput", &D::phoneInput), F::text("phoneDB", &D::phoneDB),
        F::text("phoneT24", &D::phoneT24), F::text("lastStep", &D::lastStep),
        F::text("type", &D::type),         F::flag("showData", &D::showData),
    };
    return table;
}

const json_fields::FieldTable<StepOneConfirmOTPResponseModel>& modelFields() {
    static const auto table = envelopeWithData<StepOneConfirmOTPResponseModel>();
    return table;
}
}  // namespace

EKYC_JSON_TABLE_METHODS(StepOneConfirmOTPResponseModel::Data, "StepOneConfirmOTPResponseModel.Data", dataFields)
EKYC_JSON_TABLE_METHODS(StepOneConfirmOTPResponseModel, "StepOneConfirmOTPResponseModel", modelFields)

}  // namespace ekyc
