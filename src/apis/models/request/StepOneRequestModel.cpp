/*
 * Turns the step-one body into JSON text from a static four-entry table of text members, written
 * in table order and then encoded.
 */
#include "apis/models/request/StepOneRequestModel.h"

#include "apis/models/JsonFields.h"

namespace ekyc {
namespace {
const json_fields::FieldTable<StepOneRequestModel>& fields() {
    using F = json_fields::Fields<StepOneRequestModel>;
    using M = StepOneRequestModel;
    // The OTP confirmation body reuses these names, with partnerCode moved last.
    static const json_fields::FieldTable<M> table = {
        F::text("phone", &M::phone),
        F::text("pid", &M::pid),
        F::text("channel", &M::channel),
        F::text("partnerCode", &M::partnerCode),
    };
    return table;
}
}  // namespace

QString StepOneRequestModel::toJson() const { return encodeJson(json_fields::writeObject(*this, fields())); }

}  // namespace ekyc
