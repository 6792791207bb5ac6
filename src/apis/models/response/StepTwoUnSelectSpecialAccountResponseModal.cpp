/*
 * Maps this model to and from JSON through a table from envelopeFields rather than
 * envelopeWithData, built once on the first call and returned by reference.
 */
#include "apis/models/response/StepTwoUnSelectSpecialAccountResponseModal.h"

namespace ekyc {
namespace {
const json_fields::FieldTable<StepTwoUnSelectSpecialAccountResponseModal>& modelFields() {
    static const auto table = envelopeFields<StepTwoUnSelectSpecialAccountResponseModal>();
    return table;
}
}  // namespace

EKYC_JSON_TABLE_METHODS(StepTwoUnSelectSpecialAccountResponseModal, "StepTwoUnSelectSpecialAccountResponseModal",
                        modelFields)

}  // namespace ekyc
