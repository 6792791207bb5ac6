#pragma once
#include <QString>

#include "apis/models/response/BaseResponseModel.h"

namespace ekyc {

// Answer of the liveness-video upload; the verdict is the envelope's status.
struct CaptureLivenessResponseModel : BaseResponseModel {
    struct Data {
        QString issueDate;
        QString issueLoc;

        static Data fromJson(const Json& map);
        OrderedJson toJson() const;
    };

    Data data;

    static CaptureLivenessResponseModel fromJson(const Json& map);
    OrderedJson toJson() const;
};

}  // namespace ekyc
