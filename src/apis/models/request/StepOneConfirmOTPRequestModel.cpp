/*
 * Turns the step-one OTP confirmation into JSON text from a static six-entry table of text
 * members.
 */
#include "apis/models/request/StepOneConfirmOTPRequestModel.h"

#include "apis/models/JsonFields.h"

namespace ekyc {
namespace {
const json_fields::FieldTable<StepOneConfirmOTPRequestModel>& fields() {
    using F = json_fields::Fields<StepOneConfirmOTPRequestModel>;
    using M = StepOneConfirmOTPRequestModel;
    // The first three names match the register body, followed by sessionToConfirmed and otp, with
    // partnerCode last; the order here is the output order.
    static const json_fields::FieldTable<M> table = {
        F::text("phone", &M::phone),
        F::text("pid", &M::pid),
        F::text("channel", &M::channel),
        F::text("sessionToConfirmed", &M::sessionToConfirmed),
        F::text("otp", &M::otp),
        F::text("partnerCode", &M::partnerCode),
    };
    return table;
}
}  // namespace

QString StepOneConfirmOTPRequestModel::toJson() const { return encodeJson(json_fields::writeObject(*this, fields())); }

}  // namespace ekyc
