/*
 * Maps the finish answer to and from JSON through two static key tables: one binds the 21 payload
 * keys to the members of Data, the other wraps that payload in the envelope under "data". One
 * EKYC_JSON_TABLE_METHODS line per struct supplies the fromJson and toJson declared in the header.
 * The text forms are written by hand, and the model's text puts the payload's JSON text, not a
 * nested object, under "data".
 */
#include "apis/models/response/FinishResponseModel.h"

namespace ekyc {
namespace {
// The table is a function-local static, so it is built on the first call and the same table is
// returned by reference afterwards. The anonymous namespace keeps this helper from clashing with
// same-named helpers elsewhere.
const json_fields::FieldTable<FinishResponseModel::Data>& dataFields() {
    using F = json_fields::Fields<FinishResponseModel::Data>;
    static const json_fields::FieldTable<FinishResponseModel::Data> table = {
        F::text("code", &FinishResponseModel::Data::code),
        F::text("message", &FinishResponseModel::Data::message),
        F::text("status", &FinishResponseModel::Data::status),
        F::text("cif", &FinishResponseModel::Data::cif),
        F::text("accountNumber", &FinishResponseModel::Data::accountNumber),
        F::text("debitCardNumber", &FinishResponseModel::Data::debitCardNumber),
        F::text("vekUserName", &FinishResponseModel::Data::vekUserName),
        F::text("vekReason", &FinishResponseModel::Data::vekReason),
        F::text("fee", &FinishResponseModel::Data::fee),
        F::text("registerFATCAStatus", &FinishResponseModel::Data::registerFATCAStatus),
        F::text("updateCifStatus", &FinishResponseModel::Data::updateCifStatus),
        F::text("vekStatus", &FinishResponseModel::Data::vekStatus),
        F::text("van", &FinishResponseModel::Data::van),
        F::text("holdStatus", &FinishResponseModel::Data::holdStatus),
        F::text("timeOfHolding", &FinishResponseModel::Data::timeOfHolding),
        F::text("accountNumberTransactionId", &FinishResponseModel::Data::accountNumberTransactionId),
        F::text("sessionId", &FinishResponseModel::Data::sessionId),
        F::text("fullName", &FinishResponseModel::Data::fullName),
        F::text("cardName", &FinishResponseModel::Data::cardName),
        F::text("addressBranch", &FinishResponseModel::Data::addressBranch),
        F::text("addressReceiveCard", &FinishResponseModel::Data::addressReceiveCard),
    };
    return table;
}

const json_fields::FieldTable<FinishResponseModel>& modelFields() {
    static const auto table = envelopeWithData<FinishResponseModel>();
    return table;
}
}  // namespace

EKYC_JSON_TABLE_METHODS(FinishResponseModel::Data, "FinishResponseModel.Data", dataFields)
EKYC_JSON_TABLE_METHODS(FinishResponseModel, "FinishResponseModel", modelFields)

QString FinishResponseModel::Data::toJsonString() const { return encodeJson(toJson()); }

QString FinishResponseModel::toJsonString() const {
    // The output starts from the base class's own JSON. Because "data" is assigned afterwards
    // through [], it replaces whatever value the base put under that key.
    OrderedJson out = BaseResponseModel::toJson();
    // toStd converts the QString before it is stored, so the value is a JSON string such as
    // "{\"code\":\"00\",...}". A reader must parse that string a second time to reach the payload
    // members.
    out["data"] = json_fields::toStd(data.toJsonString());
    return encodeJson(out);
}

}  // namespace ekyc
