/*
 * Declares the step-one answer with its own envelope members instead of inheriting
 * BaseResponseModel, which is why it includes JsonFields.h directly.
 */
#pragma once
#include <QString>

#include "apis/models/JsonFields.h"

namespace ekyc {

// Answer of register, update-phone and the final OTP request.
struct StepOneResponseModel {
    struct Data {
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

    // These are the model's own envelope strings, and the key table marks each one required.
    QString status;
    QString code;
    QString message;
    Data data;

    static StepOneResponseModel fromJson(const Json& map);
    OrderedJson toJson() const;
};

}  // namespace ekyc
