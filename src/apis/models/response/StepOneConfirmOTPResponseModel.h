#pragma once
#include <QString>

#include "apis/models/response/BaseResponseModel.h"

namespace ekyc {

// Answer of the step-one OTP confirmation; carries the token and the lead's last step.
struct StepOneConfirmOTPResponseModel : BaseResponseModel {
    struct Data {
        qint64 id = 0;
        QString jwt;
        QString sessionToConfirmed;
        QString phoneInput;
        QString phoneDB;
        QString phoneT24;
        QString lastStep;
        QString type;
        bool showData = false;

        static Data fromJson(const Json& map);
        OrderedJson toJson() const;
    };

    Data data;

    static StepOneConfirmOTPResponseModel fromJson(const Json& map);
    OrderedJson toJson() const;
};

}  // namespace ekyc
