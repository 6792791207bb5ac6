/*
 * Declares the referrer-lookup answer: the inherited envelope plus a data block describing the
 * referrer.
 */
#pragma once
#include <QString>

#include "apis/models/response/BaseResponseModel.h"

namespace ekyc {

// The referrer found for a typed code.
struct DAOResponseModel : BaseResponseModel {
    struct Data {
        // Read as a JSON integer into 64 bits; starts at 0.
        qint64 id = 0;
        QString name;
        QString area;
        QString deliveryPoint;
        QString deptLevel;
        QString deptParent;
        QString misId;
        QString HHCompany;
        QString HHBName;
        QString LDCoCode;

        static Data fromJson(const Json& map);
        OrderedJson toJson() const;
    };

    // Filled from the answer's "data" member.
    Data data;

    static DAOResponseModel fromJson(const Json& map);
    OrderedJson toJson() const;
};

}  // namespace ekyc
