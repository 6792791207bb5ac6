/*
 * Maps the step-one answer with a hand-written envelope table that marks status, code, message and
 * data as required, since this model does not derive from BaseResponseModel.
 */
#include "apis/models/response/StepOneResponseModel.h"

namespace ekyc {
namespace {
using json_fields::Presence;

const json_fields::FieldTable<StepOneResponseModel::Data>& dataFields() {
    using D = StepOneResponseModel::Data;
    using F = json_fields::Fields<D>;
    // There are eight keys: seven text and showData as a flag. Unlike the confirmation payload,
    // there is no id.
    static const json_fields::FieldTable<D> table = {
        F::text("jwt", &D::jwt),           F::text("sessionToConfirmed", &D::sessionToConfirmed),
        F::text("phoneInput", &D::phoneInput), F::text("phoneDB", &D::phoneDB),
        F::text("phoneT24", &D::phoneT24), F::text("lastStep", &D::lastStep),
        F::text("type", &D::type),         F::flag("showData", &D::showData),
    };
    return table;
}

const json_fields::FieldTable<StepOneResponseModel>& modelFields() {
    using M = StepOneResponseModel;
    using F = json_fields::Fields<M>;
    // Order follows the declared members: the three envelope strings, then the payload as a nested
    // object.
    static const json_fields::FieldTable<M> table = {
        F::requiredText("status", &M::status),
        F::requiredText("code", &M::code),
        F::requiredText("message", &M::message),
        F::object("data", &M::data, Presence::required),
    };
    return table;
}
}  // namespace

EKYC_JSON_TABLE_METHODS(StepOneResponseModel::Data, "StepOneResponseModel.Data", dataFields)
EKYC_JSON_TABLE_METHODS(StepOneResponseModel, "StepOneResponseModel", modelFields)

}  // namespace ekyc
