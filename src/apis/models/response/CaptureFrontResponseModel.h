/*
 * Declares the front-image answer: the envelope members inherited from BaseResponseModel plus a
 * data block of recognised front-side values.
 */
#pragma once
#include <QString>

#include "apis/models/response/BaseResponseModel.h"

namespace ekyc {

// Answer of the front-image upload: the recognised front side.
struct CaptureFrontResponseModel : BaseResponseModel {
    struct Data {
        QString pid;
        QString name;
        QString dob;
        QString address;
        // Starts at 0; unlike the inherited envelope code, this one is a number.
        qint64 code = 0;
        QString croppedImage;
        QString doe;
        QString home;
        // Separate from the inherited envelope message.
        QString message;
        QString nationality;
        QString phone;
        QString requestId;
        QString residentialDistrict;
        QString residentialDistrictCode;
        QString residentialProvince;
        QString residentialProvinceCode;
        QString residentialStreet;
        QString residentialWard;
        QString residentialWardCode;
        QString sessionId;
        QString sex;
        QString type;
        QString typeNew;

        static Data fromJson(const Json& map);
        OrderedJson toJson() const;
    };

    // Filled from the answer's "data" member.
    Data data;

    static CaptureFrontResponseModel fromJson(const Json& map);
    OrderedJson toJson() const;
};

}  // namespace ekyc
