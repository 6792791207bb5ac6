#pragma once

#include "apis/models/response/BaseResponseModel.h"

namespace ekyc {

// Answer of the release of a reserved account number: the envelope alone.
struct StepTwoUnSelectSpecialAccountResponseModal : BaseResponseModel {
    static StepTwoUnSelectSpecialAccountResponseModal fromJson(const Json& map);
    OrderedJson toJson() const;
};

}  // namespace ekyc
