/*
 * Turns the personal-details submission into JSON text: a table pairs each wire name with a member
 * and its kind, text or flag, and toJson passes the table to the shared writer before encoding.
 */
#include "apis/models/request/FourPointOneRequestModel.h"

#include "apis/models/JsonFields.h"

namespace ekyc {
namespace {
// A function-local static, built on the first call and reused by every later one.
const json_fields::FieldTable<FourPointOneRequestModel>& fields() {
    using F = json_fields::Fields<FourPointOneRequestModel>;
    using M = FourPointOneRequestModel;
    // Entries are written in this order; the residential names alternate with their codes while
    // the current ones give all names then all codes, as the struct does, so reordering changes
    // the wire layout.
    static const json_fields::FieldTable<M> table = {
        F::text("gender", &M::gender),
        F::flag("isUSCitizen", &M::isUSCitizen),
        F::text("residentialProvince", &M::residentialProvince),
        F::text("residentialProvinceCode", &M::residentialProvinceCode),
        F::text("residentialDistrict", &M::residentialDistrict),
        F::text("residentialDistrictCode", &M::residentialDistrictCode),
        F::text("residentialWard", &M::residentialWard),
        F::text("residentialWardCode", &M::residentialWardCode),
        F::text("residentialAddress", &M::residentialAddress),
        F::flag("isUseCurAddress", &M::isUseCurAddress),
        F::text("currentProvince", &M::currentProvince),
        F::text("currentDistrict", &M::currentDistrict),
        F::text("currentWard", &M::currentWard),
        F::text("currentProvinceCode", &M::currentProvinceCode),
        F::text("currentDistrictCode", &M::currentDistrictCode),
        F::text("currentWardCode", &M::currentWardCode),
        F::text("currentAddress", &M::currentAddress),
        F::text("uses", &M::uses),
    };
    return table;
}
}  // namespace

QString FourPointOneRequestModel::toJson() const { return encodeJson(json_fields::writeObject(*this, fields())); }

}  // namespace ekyc
