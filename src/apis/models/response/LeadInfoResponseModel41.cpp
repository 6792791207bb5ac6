/*
 * Maps the personal-details lead record to and from JSON. A static table binds 35 payload keys to
 * members of LeadInfoResponseModel41::Data, and a second table wraps the payload in the envelope
 * under "data". One EKYC_JSON_TABLE_METHODS line per struct supplies the declared fromJson and
 * toJson. Compared with the services-screen record it is smaller and typed differently: id is
 * numeric, and US citizenship and address reuse are plain bools.
 */
#include "apis/models/response/LeadInfoResponseModel41.h"

namespace ekyc {
namespace {
// The table is built once on the first call and then shared by reference.
const json_fields::FieldTable<LeadInfoResponseModel41::Data>& dataFields() {
    using F = json_fields::Fields<LeadInfoResponseModel41::Data>;
    // Builders follow the member types: integer for the qint64 id, flag for isUSCitizen and
    // isUseCurAddress, and text for the other 32 QString members. The true passed for
    // isUseCurAddress repeats the header's initializer, so a change to one needs the other. Entry
    // order matches the header's member order.
    static const json_fields::FieldTable<LeadInfoResponseModel41::Data> table = {
        F::integer("id", &LeadInfoResponseModel41::Data::id),
        F::text("lastStepName", &LeadInfoResponseModel41::Data::lastStepName),
        F::text("type", &LeadInfoResponseModel41::Data::type),
        F::text("channel", &LeadInfoResponseModel41::Data::channel),
        F::text("isEtb", &LeadInfoResponseModel41::Data::isEtb),
        F::text("daoSale", &LeadInfoResponseModel41::Data::daoSale),
        F::text("t24FullName", &LeadInfoResponseModel41::Data::t24FullName),
        F::text("status", &LeadInfoResponseModel41::Data::status),
        F::text("phone", &LeadInfoResponseModel41::Data::phone),
        F::text("pid", &LeadInfoResponseModel41::Data::pid),
        F::text("email", &LeadInfoResponseModel41::Data::email),
        F::text("dob", &LeadInfoResponseModel41::Data::dob),
        F::text("gender", &LeadInfoResponseModel41::Data::gender),
        F::text("fullName", &LeadInfoResponseModel41::Data::fullName),
        F::text("residentialAddress", &LeadInfoResponseModel41::Data::residentialAddress),
        F::text("residentialWard", &LeadInfoResponseModel41::Data::residentialWard),
        F::text("residentialWardCode", &LeadInfoResponseModel41::Data::residentialWardCode),
        F::text("residentialDistrict", &LeadInfoResponseModel41::Data::residentialDistrict),
        F::text("residentialDistrictCode", &LeadInfoResponseModel41::Data::residentialDistrictCode),
        F::text("residentialProvince", &LeadInfoResponseModel41::Data::residentialProvince),
        F::text("residentialProvinceCode", &LeadInfoResponseModel41::Data::residentialProvinceCode),
        F::text("currentAddress", &LeadInfoResponseModel41::Data::currentAddress),
        F::text("currentWard", &LeadInfoResponseModel41::Data::currentWard),
        F::text("currentWardCode", &LeadInfoResponseModel41::Data::currentWardCode),
        F::text("currentDistrict", &LeadInfoResponseModel41::Data::currentDistrict),
        F::text("currentDistrictCode", &LeadInfoResponseModel41::Data::currentDistrictCode),
        F::text("currentProvince", &LeadInfoResponseModel41::Data::currentProvince),
        F::text("currentProvinceCode", &LeadInfoResponseModel41::Data::currentProvinceCode),
        F::flag("isUSCitizen", &LeadInfoResponseModel41::Data::isUSCitizen),
        F::flag("isUseCurAddress", &LeadInfoResponseModel41::Data::isUseCurAddress, true),
        F::text("uses", &LeadInfoResponseModel41::Data::uses),
        F::text("createdDate", &LeadInfoResponseModel41::Data::createdDate),
        F::text("updatedDate", &LeadInfoResponseModel41::Data::updatedDate),
        F::text("pidIssueDate", &LeadInfoResponseModel41::Data::pidIssueDate),
        F::text("pidIssueLoc", &LeadInfoResponseModel41::Data::pidIssueLoc),
    };
    return table;
}

// The model table comes from envelopeWithData with no options and is held in the same once-only
// static.
const json_fields::FieldTable<LeadInfoResponseModel41>& modelFields() {
    static const auto table = envelopeWithData<LeadInfoResponseModel41>();
    return table;
}
}  // namespace

// Each macro line needs its table function already declared, which is why the tables sit above it.
// The anonymous namespace gives dataFields and modelFields internal linkage, so they do not clash
// with the same names in other model sources.
EKYC_JSON_TABLE_METHODS(LeadInfoResponseModel41::Data, "LeadInfoResponseModel41.Data", dataFields)
EKYC_JSON_TABLE_METHODS(LeadInfoResponseModel41, "LeadInfoResponseModel41", modelFields)

}  // namespace ekyc
