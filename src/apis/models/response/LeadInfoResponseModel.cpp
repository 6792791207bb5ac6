/*
 * Maps the services-screen lead record to and from JSON. A static table binds each of the 70
 * payload keys to a member of LeadInfoResponseModel::Data, and a second table wraps that payload
 * in the envelope under "data". EKYC_JSON_TABLE_METHODS turns each table into the fromJson and
 * toJson the header declares. Only tables are written here; every conversion runs through the
 * json_fields builder chosen for each member's type.
 */
#include "apis/models/response/LeadInfoResponseModel.h"

namespace ekyc {
namespace {
// As a function-local static, the table is built on the first call with initialization the
// language makes thread-safe. It is then returned by reference, so every call shares one table
// instead of rebuilding 70 entries.
const json_fields::FieldTable<LeadInfoResponseModel::Data>& dataFields() {
    using F = json_fields::Fields<LeadInfoResponseModel::Data>;
    // Entries follow the header's member order, and each builder must match its member's type:
    // text for the 64 QString members, flag for the three plain bools and optionalFlag for the
    // three std::optional<bool> members. Keys such as "isEtb" and "isYqmEmailExist" are read as
    // text despite their names because their members are QString. The extra arguments on
    // "isReceiveAtHome" (true) and "secretQuestion" ("SQM") repeat the header's initializers, so
    // change both together. The key strings are the names matched in the JSON, so
    // "isYqmUserNamelExist" must keep its spelling even if the member is renamed.
    static const json_fields::FieldTable<LeadInfoResponseModel::Data> table = {
        F::text("id", &LeadInfoResponseModel::Data::id),
        F::text("lastStepName", &LeadInfoResponseModel::Data::lastStepName),
        F::text("lastStepCode", &LeadInfoResponseModel::Data::lastStepCode),
        F::text("type", &LeadInfoResponseModel::Data::type),
        F::text("isEtb", &LeadInfoResponseModel::Data::isEtb),
        F::text("status", &LeadInfoResponseModel::Data::status),
        F::text("kycStatus", &LeadInfoResponseModel::Data::kycStatus),
        F::text("kycStatusCreateDate", &LeadInfoResponseModel::Data::kycStatusCreateDate),
        F::text("kss1Status", &LeadInfoResponseModel::Data::kss1Status),
        F::text("kss2Status", &LeadInfoResponseModel::Data::kss2Status),
        F::text("phone", &LeadInfoResponseModel::Data::phone),
        F::text("pid", &LeadInfoResponseModel::Data::pid),
        F::text("email", &LeadInfoResponseModel::Data::email),
        F::text("dob", &LeadInfoResponseModel::Data::dob),
        F::text("gender", &LeadInfoResponseModel::Data::gender),
        F::text("fullName", &LeadInfoResponseModel::Data::fullName),
        F::text("residentialAddress", &LeadInfoResponseModel::Data::residentialAddress),
        F::text("residentialWard", &LeadInfoResponseModel::Data::residentialWard),
        F::text("residentialWardCode", &LeadInfoResponseModel::Data::residentialWardCode),
        F::text("residentialDistrict", &LeadInfoResponseModel::Data::residentialDistrict),
        F::text("residentialDistrictCode", &LeadInfoResponseModel::Data::residentialDistrictCode),
        F::text("residentialProvince", &LeadInfoResponseModel::Data::residentialProvince),
        F::text("residentialProvinceCode", &LeadInfoResponseModel::Data::residentialProvinceCode),
        F::text("currentAddress", &LeadInfoResponseModel::Data::currentAddress),
        F::text("currentWard", &LeadInfoResponseModel::Data::currentWard),
        F::text("currentWardCode", &LeadInfoResponseModel::Data::currentWardCode),
        F::text("currentDistrict", &LeadInfoResponseModel::Data::currentDistrict),
        F::text("currentDistrictCode", &LeadInfoResponseModel::Data::currentDistrictCode),
        F::text("currentProvince", &LeadInfoResponseModel::Data::currentProvince),
        F::text("currentProvinceCode", &LeadInfoResponseModel::Data::currentProvinceCode),
        F::text("createdDate", &LeadInfoResponseModel::Data::createdDate),
        F::text("updatedDate", &LeadInfoResponseModel::Data::updatedDate),
        F::text("accountNumber", &LeadInfoResponseModel::Data::accountNumber),
        F::text("caStatus", &LeadInfoResponseModel::Data::caStatus),
        F::text("alCode", &LeadInfoResponseModel::Data::alCode),
        F::text("receiveAtHomeProvince", &LeadInfoResponseModel::Data::receiveAtHomeProvince),
        F::text("receiveAtHomeProvinceCode", &LeadInfoResponseModel::Data::receiveAtHomeProvinceCode),
        F::text("receiveAtHomeDistrict", &LeadInfoResponseModel::Data::receiveAtHomeDistrict),
        F::text("receiveAtHomeDistrictCode", &LeadInfoResponseModel::Data::receiveAtHomeDistrictCode),
        F::text("receiveAtHomeWards", &LeadInfoResponseModel::Data::receiveAtHomeWards),
        F::text("receiveAtHomeWardsCode", &LeadInfoResponseModel::Data::receiveAtHomeWardsCode),
        F::text("receiveAtHomeDetail", &LeadInfoResponseModel::Data::receiveAtHomeDetail),
        F::text("receiveCardBranchCode", &LeadInfoResponseModel::Data::receiveCardBranchCode),
        F::optionalFlag("isRegisterCard", &LeadInfoResponseModel::Data::isRegisterCard),
        F::optionalFlag("isReceiveAtHome", &LeadInfoResponseModel::Data::isReceiveAtHome, true),
        F::text("cardRegister", &LeadInfoResponseModel::Data::cardRegister),
        F::text("userNameRegisterZuv", &LeadInfoResponseModel::Data::userNameRegisterZuv),
        F::text("emailRegisterZuv", &LeadInfoResponseModel::Data::emailRegisterZuv),
        F::text("daoCode", &LeadInfoResponseModel::Data::daoCode),
        F::text("introducer", &LeadInfoResponseModel::Data::introducer),
        F::text("secretQuestion", &LeadInfoResponseModel::Data::secretQuestion, QStringLiteral("SQM")),
        F::text("answerQuestion", &LeadInfoResponseModel::Data::answerQuestion),
        F::text("isYqmEmailExist", &LeadInfoResponseModel::Data::isYqmEmailExist),
        F::flag("isYqmUserNamelExist", &LeadInfoResponseModel::Data::isYqmUserNamelExist),
        F::flag("isCanRegisterCardVirtual", &LeadInfoResponseModel::Data::isCanRegisterCardVirtual),
        F::text("nameInCard", &LeadInfoResponseModel::Data::nameInCard),
        F::optionalFlag("isRegisterCardVirtual", &LeadInfoResponseModel::Data::isRegisterCardVirtual),
        F::text("onlineFeeAmount", &LeadInfoResponseModel::Data::onlineFeeAmount),
        F::text("feeCurrency", &LeadInfoResponseModel::Data::feeCurrency),
        F::text("uses", &LeadInfoResponseModel::Data::uses),
        F::text("receiveCardBranchProvince", &LeadInfoResponseModel::Data::receiveCardBranchProvince),
        F::text("receiveCardBranchProvinceCode", &LeadInfoResponseModel::Data::receiveCardBranchProvinceCode),
        F::text("receiveCardBranchDistrict", &LeadInfoResponseModel::Data::receiveCardBranchDistrict),
        F::text("receiveCardBranchDistrictCode", &LeadInfoResponseModel::Data::receiveCardBranchDistrictCode),
        F::text("receiveCardBranchName", &LeadInfoResponseModel::Data::receiveCardBranchName),
        F::text("receiveCardBranchAddress", &LeadInfoResponseModel::Data::receiveCardBranchAddress),
        F::text("companyCif", &LeadInfoResponseModel::Data::companyCif),
        F::flag("isUseCurAddress", &LeadInfoResponseModel::Data::isUseCurAddress),
        F::text("pidIssueDate", &LeadInfoResponseModel::Data::pidIssueDate),
        F::text("pidIssueLoc", &LeadInfoResponseModel::Data::pidIssueLoc),
    };
    // The reference points at a static that outlives every caller, so it never dangles.
    return table;
}

// The model table uses the same once-only static pattern. The helper is called with no options, so
// its defaults apply to the envelope keys.
const json_fields::FieldTable<LeadInfoResponseModel>& modelFields() {
    // auto takes the helper's return type. That type must be a FieldTable of LeadInfoResponseModel
    // so the reference returned below binds to the static itself rather than to a converted
    // temporary.
    static const auto table = envelopeWithData<LeadInfoResponseModel>();
    return table;
}
}  // namespace

// There is one macro line per struct: Data draws on dataFields and the model on modelFields. Each
// table function must be declared above its line, since the macro names it.
EKYC_JSON_TABLE_METHODS(LeadInfoResponseModel::Data, "LeadInfoResponseModel.Data", dataFields)
EKYC_JSON_TABLE_METHODS(LeadInfoResponseModel, "LeadInfoResponseModel", modelFields)

}  // namespace ekyc
