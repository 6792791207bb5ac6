#pragma once
#include <QString>

#include "apis/models/response/BaseResponseModel.h"

namespace ekyc {

// Answer of the final OTP confirmation: the opened account. Its text form goes to the host.
struct FinishResponseModel : BaseResponseModel {
    struct Data {
        QString code;
        QString message;
        QString status;
        QString cif;
        QString accountNumber;
        QString debitCardNumber;
        QString vekUserName;
        QString vekReason;
        QString fee;
        QString registerFATCAStatus;
        QString updateCifStatus;
        QString vekStatus;
        QString van;
        QString holdStatus;
        QString timeOfHolding;
        QString accountNumberTransactionId;
        QString sessionId;
        QString fullName;
        QString cardName;
        QString addressBranch;
        QString addressReceiveCard;

        // Compact JSON text of the 21 members in table order.
        QString toJsonString() const;

        static Data fromJson(const Json& map);
        OrderedJson toJson() const;
    };

    Data data;

    // The envelope and "data", whose value is the payload's own JSON text (encoded twice).
    QString toJsonString() const;

    static FinishResponseModel fromJson(const Json& map);
    OrderedJson toJson() const;
};

}  // namespace ekyc
