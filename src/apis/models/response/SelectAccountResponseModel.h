#pragma once
#include <QString>

#include "apis/models/response/BaseResponseModel.h"

namespace ekyc {

// Answer of the account-number reservation.
struct SelectAccountResponseModel : BaseResponseModel {
    struct Data {
        qint64 id = 0;
        QString accountNumber;
        QString status;  // the reservation's own state, not the envelope's
        QString createdDate;
        QString updatedDate;
        QString alCode;

        static Data fromJson(const Json& map);
        OrderedJson toJson() const;
    };

    Data data;

    static SelectAccountResponseModel fromJson(const Json& map);
    OrderedJson toJson() const;
};

}  // namespace ekyc
