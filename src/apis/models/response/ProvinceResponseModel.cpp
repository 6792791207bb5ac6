/*
 * Maps the administrative tree to and from JSON with one static table per level. The model holds
 * status, code, message and a Data object; Data holds the province list; each province holds
 * districts and branches; and each district holds wards and branches. The six
 * EKYC_JSON_TABLE_METHODS lines give each of these structs its declared fromJson and toJson from
 * its own table.
 */
#include "apis/models/response/ProvinceResponseModel.h"

namespace ekyc {
namespace {
// A leaf of the tree with four text keys; both the province and district levels use it for their
// branch lists.
const json_fields::FieldTable<BranchInfos>& branchInfosFields() {
    using F = json_fields::Fields<BranchInfos>;
    static const json_fields::FieldTable<BranchInfos> table = {
        F::text("branchName", &BranchInfos::branchName),
        F::text("branchCode", &BranchInfos::branchCode),
        F::text("branchType", &BranchInfos::branchType),
        F::text("branchAddress", &BranchInfos::branchAddress),
    };
    return table;
}

// A leaf of the tree, and wardId is text like the other three keys.
const json_fields::FieldTable<WardsInfos>& wardsInfosFields() {
    using F = json_fields::Fields<WardsInfos>;
    static const json_fields::FieldTable<WardsInfos> table = {
        F::text("wardName", &WardsInfos::wardName),
        F::text("wardCode", &WardsInfos::wardCode),
        F::text("wardType", &WardsInfos::wardType),
        F::text("wardId", &WardsInfos::wardId),
    };
    return table;
}

const json_fields::FieldTable<DistrictsInfos>& districtsInfosFields() {
    using F = json_fields::Fields<DistrictsInfos>;
    // Branches appear at this level as well as at province level, in separate lists that share the
    // BranchInfos table.
    static const json_fields::FieldTable<DistrictsInfos> table = {
        F::text("districtName", &DistrictsInfos::districtName),
        F::text("districtCode", &DistrictsInfos::districtCode),
        F::text("districtType", &DistrictsInfos::districtType),
        F::list("wardsInfos", &DistrictsInfos::wardsInfos),
        F::list("branchInfos", &DistrictsInfos::branchInfos),
    };
    return table;
}

const json_fields::FieldTable<ProvinceInfos>& provinceInfosFields() {
    using F = json_fields::Fields<ProvinceInfos>;
    static const json_fields::FieldTable<ProvinceInfos> table = {
        F::text("provinceName", &ProvinceInfos::provinceName),
        F::text("provinceCode", &ProvinceInfos::provinceCode),
        F::text("provinceType", &ProvinceInfos::provinceType),
        F::list("districtsInfos", &ProvinceInfos::districtsInfos),
        F::list("branchInfos", &ProvinceInfos::branchInfos),
    };
    return table;
}

const json_fields::FieldTable<ProvinceResponseModel::Data>& dataFields() {
    using F = json_fields::Fields<ProvinceResponseModel::Data>;
    // The single entry under "provinceInfos" carries the whole tree.
    static const json_fields::FieldTable<ProvinceResponseModel::Data> table = {
        F::list("provinceInfos", &ProvinceResponseModel::Data::provinceInfos),
    };
    return table;
}

// Written out by hand rather than with envelopeWithData, because ProvinceResponseModel does not
// derive from BaseResponseModel and declares its own status, code and message. Key order follows
// those members, with "data" last as an object.
const json_fields::FieldTable<ProvinceResponseModel>& modelFields() {
    using F = json_fields::Fields<ProvinceResponseModel>;
    static const json_fields::FieldTable<ProvinceResponseModel> table = {
        F::text("status", &ProvinceResponseModel::status),
        F::text("code", &ProvinceResponseModel::code),
        F::text("message", &ProvinceResponseModel::message),
        F::object("data", &ProvinceResponseModel::data),
    };
    return table;
}
}  // namespace

EKYC_JSON_TABLE_METHODS(BranchInfos, "BranchInfos", branchInfosFields)
EKYC_JSON_TABLE_METHODS(WardsInfos, "WardsInfos", wardsInfosFields)
EKYC_JSON_TABLE_METHODS(DistrictsInfos, "DistrictsInfos", districtsInfosFields)
EKYC_JSON_TABLE_METHODS(ProvinceInfos, "ProvinceInfos", provinceInfosFields)
EKYC_JSON_TABLE_METHODS(ProvinceResponseModel::Data, "ProvinceResponseModel.Data", dataFields)
EKYC_JSON_TABLE_METHODS(ProvinceResponseModel, "ProvinceResponseModel", modelFields)

}  // namespace ekyc
