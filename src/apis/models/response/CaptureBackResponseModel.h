#pragma once
#include <QString>

#include "apis/models/response/BaseResponseModel.h"

namespace ekyc {

// Answer of the back-image upload: the recognised back side.
struct CaptureBackResponseModel : BaseResponseModel {
    struct Data {
        QString issueDate;
        QString issueLoc;
        QString type;

        static Data fromJson(const Json& map);
        OrderedJson toJson() const;
    };

    Data data;

    static CaptureBackResponseModel fromJson(const Json& map);
    OrderedJson toJson() const;
};

}  // namespace ekyc
