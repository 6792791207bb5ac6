/*
 * Turns the final OTP confirmation into JSON text: the session string then the code, both as text,
 * from a static table handed to the shared writer and then encoded.
 */
#include "apis/models/request/StepFourOTPConfirmRequestModel.h"

#include "apis/models/JsonFields.h"

namespace ekyc {
namespace {
const json_fields::FieldTable<StepFourOTPConfirmRequestModel>& fields() {
    using F = json_fields::Fields<StepFourOTPConfirmRequestModel>;
    using M = StepFourOTPConfirmRequestModel;
    static const json_fields::FieldTable<M> table = {
        F::text("sessionToConfirmed", &M::sessionToConfirmed),
        F::text("otp", &M::otp),
    };
    return table;
}
}  // namespace

QString StepFourOTPConfirmRequestModel::toJson() const { return encodeJson(json_fields::writeObject(*this, fields())); }

}  // namespace ekyc
