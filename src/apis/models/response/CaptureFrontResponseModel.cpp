/*
 * Maps the front-image answer to and from JSON. The data block has its own table of recognised
 * fields, mostly text with one integer, and the answer's table is the envelope plus that block.
 * The macros at the end build fromJson and toJson for both types from these tables, with the
 * string as each type's label.
 */
#include "apis/models/response/CaptureFrontResponseModel.h"

namespace ekyc {
namespace {
const json_fields::FieldTable<CaptureFrontResponseModel::Data>& dataFields() {
    using F = json_fields::Fields<CaptureFrontResponseModel::Data>;
    // code is the only integer here, read as a qint64. The message, code and requestId inside data
    // are separate from the envelope members of the same names, which are text.
    static const json_fields::FieldTable<CaptureFrontResponseModel::Data> table = {
        F::text("pid", &CaptureFrontResponseModel::Data::pid),
        F::text("name", &CaptureFrontResponseModel::Data::name),
        F::text("dob", &CaptureFrontResponseModel::Data::dob),
        F::text("address", &CaptureFrontResponseModel::Data::address),
        F::integer("code", &CaptureFrontResponseModel::Data::code),
        F::text("croppedImage", &CaptureFrontResponseModel::Data::croppedImage),
        F::text("doe", &CaptureFrontResponseModel::Data::doe),
        F::text("home", &CaptureFrontResponseModel::Data::home),
        F::text("message", &CaptureFrontResponseModel::Data::message),
        F::text("nationality", &CaptureFrontResponseModel::Data::nationality),
        F::text("phone", &CaptureFrontResponseModel::Data::phone),
        F::text("requestId", &CaptureFrontResponseModel::Data::requestId),
        F::text("residentialDistrict", &CaptureFrontResponseModel::Data::residentialDistrict),
        F::text("residentialDistrictCode", &CaptureFrontResponseModel::Data::residentialDistrictCode),
        F::text("residentialProvince", &CaptureFrontResponseModel::Data::residentialProvince),
        F::text("residentialProvinceCode", &CaptureFrontResponseModel::Data::residentialProvinceCode),
        F::text("residentialStreet", &CaptureFrontResponseModel::Data::residentialStreet),
        F::text("residentialWard", &CaptureFrontResponseModel::Data::residentialWard),
        F::text("residentialWardCode", &CaptureFrontResponseModel::Data::residentialWardCode),
        F::text("sessionId", &CaptureFrontResponseModel::Data::sessionId),
        F::text("sex", &CaptureFrontResponseModel::Data::sex),
        F::text("type", &CaptureFrontResponseModel::Data::type),
        F::text("typeNew", &CaptureFrontResponseModel::Data::typeNew),
    };
    return table;
}

const json_fields::FieldTable<CaptureFrontResponseModel>& modelFields() {
    // No envelope member is required, and a missing or null data is read from {} instead of
    // failing at the envelope level.
    static const auto table = envelopeWithData<CaptureFrontResponseModel>();
    return table;
}
}  // namespace

EKYC_JSON_TABLE_METHODS(CaptureFrontResponseModel::Data, "CaptureFrontResponseModel.Data", dataFields)
EKYC_JSON_TABLE_METHODS(CaptureFrontResponseModel, "CaptureFrontResponseModel", modelFields)

}  // namespace ekyc
