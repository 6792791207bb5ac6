/*
 * Turns the services submission into JSON text through a table of wire names and members; toJson
 * hands the table to the shared writer and encodes the result. The three receive and register
 * choices use optionalFlag because their members are std::optional<bool>, so an unset choice stays
 * distinct from false.
 */
#include "apis/models/request/FourPointTwoRequestModel.h"

#include "apis/models/JsonFields.h"

namespace ekyc {
namespace {
// Static local: initialised once, on the first call, even when calls come from several threads,
// then shared by all calls.
const json_fields::FieldTable<FourPointTwoRequestModel>& fields() {
    using F = json_fields::Fields<FourPointTwoRequestModel>;
    using M = FourPointTwoRequestModel;
    // Each wire name matches its member name exactly, so renaming a member means editing its
    // string here too; the entry order must stay in step with the struct to keep the wire order.
    static const json_fields::FieldTable<M> table = {
        F::text("answerQuestion", &M::answerQuestion),
        F::text("cardRegister", &M::cardRegister),
        F::text("daoCode", &M::daoCode),
        F::text("email", &M::email),
        F::text("emailRegisterZuv", &M::emailRegisterZuv),
        F::optionalFlag("isReceiveAtHome", &M::isReceiveAtHome),
        F::optionalFlag("isRegisterCard", &M::isRegisterCard),
        F::optionalFlag("isRegisterCardVirtual", &M::isRegisterCardVirtual),
        F::text("receiveAtHomeDetail", &M::receiveAtHomeDetail),
        F::text("receiveAtHomeDistrict", &M::receiveAtHomeDistrict),
        F::text("receiveAtHomeDistrictCode", &M::receiveAtHomeDistrictCode),
        F::text("receiveAtHomeProvince", &M::receiveAtHomeProvince),
        F::text("receiveAtHomeProvinceCode", &M::receiveAtHomeProvinceCode),
        F::text("receiveAtHomeWards", &M::receiveAtHomeWards),
        F::text("receiveAtHomeWardsCode", &M::receiveAtHomeWardsCode),
        F::text("receiveCardBranchCode", &M::receiveCardBranchCode),
        F::text("secretQuestion", &M::secretQuestion),
        F::text("userNameRegisterZuv", &M::userNameRegisterZuv),
        F::text("receiveCardBranchAddress", &M::receiveCardBranchAddress),
        F::text("receiveCardBranchProvince", &M::receiveCardBranchProvince),
        F::text("receiveCardBranchProvinceCode", &M::receiveCardBranchProvinceCode),
        F::text("receiveCardBranchDistrict", &M::receiveCardBranchDistrict),
        F::text("receiveCardBranchDistrictCode", &M::receiveCardBranchDistrictCode),
        F::text("receiveCardBranchName", &M::receiveCardBranchName),
    };
    return table;
}
}  // namespace

QString FourPointTwoRequestModel::toJson() const { return encodeJson(json_fields::writeObject(*this, fields())); }

}  // namespace ekyc
