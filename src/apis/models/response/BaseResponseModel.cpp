/*
 * Reads and writes the bare response envelope through one shared table.
 */
#include "apis/models/response/BaseResponseModel.h"

namespace ekyc {
namespace {
const json_fields::FieldTable<BaseResponseModel>& fields() {
    // With the default rule nothing is required, so an answer with no envelope members at all
    // still reads.
    static const auto table = envelopeFields<BaseResponseModel>();
    return table;
}
}  // namespace

BaseResponseModel BaseResponseModel::fromJson(const Json& map) {
    return json_fields::readObject(map, fields(), "BaseResponseModel");
}

OrderedJson BaseResponseModel::toJson() const { return json_fields::writeObject(*this, fields()); }

}  // namespace ekyc
