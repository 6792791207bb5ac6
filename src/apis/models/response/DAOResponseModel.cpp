/*
 * Maps the referrer-lookup answer to and from JSON. Its data block uses a table of an integer id
 * followed by nine text members, and the whole answer uses the envelope table plus data. The
 * macros at the end build fromJson and toJson from these tables.
 */
#include "apis/models/response/DAOResponseModel.h"

namespace ekyc {
namespace {
const json_fields::FieldTable<DAOResponseModel::Data>& dataFields() {
    using F = json_fields::Fields<DAOResponseModel::Data>;
    // Wire names match member names exactly, including the leading capitals of HHCompany, HHBName
    // and LDCoCode.
    static const json_fields::FieldTable<DAOResponseModel::Data> table = {
        F::integer("id", &DAOResponseModel::Data::id),
        F::text("name", &DAOResponseModel::Data::name),
        F::text("area", &DAOResponseModel::Data::area),
        F::text("deliveryPoint", &DAOResponseModel::Data::deliveryPoint),
        F::text("deptLevel", &DAOResponseModel::Data::deptLevel),
        F::text("deptParent", &DAOResponseModel::Data::deptParent),
        F::text("misId", &DAOResponseModel::Data::misId),
        F::text("HHCompany", &DAOResponseModel::Data::HHCompany),
        F::text("HHBName", &DAOResponseModel::Data::HHBName),
        F::text("LDCoCode", &DAOResponseModel::Data::LDCoCode),
    };
    return table;
}

const json_fields::FieldTable<DAOResponseModel>& modelFields() {
    static const auto table = envelopeWithData<DAOResponseModel>();
    return table;
}
}  // namespace

EKYC_JSON_TABLE_METHODS(DAOResponseModel::Data, "DAOResponseModel.Data", dataFields)
EKYC_JSON_TABLE_METHODS(DAOResponseModel, "DAOResponseModel", modelFields)

}  // namespace ekyc
