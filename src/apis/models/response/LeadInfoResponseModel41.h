/*
 * Declares the personal-details lead payload as 35 typed members inside a
 * BaseResponseModel-derived model whose JSON conversions come from a key table.
 */
#pragma once
#include <QString>

#include "apis/models/response/BaseResponseModel.h"

namespace ekyc {

// The lead record for the personal-details screen.
struct LeadInfoResponseModel41 : BaseResponseModel {
    struct Data {
        // A numeric id that stays 0 until read; the services-screen record keeps its id as text.
        qint64 id = 0;
        QString lastStepName;
        QString type;
        QString channel;
        QString isEtb;
        QString daoSale;
        QString t24FullName;
        QString status;
        QString phone;
        QString pid;
        QString email;
        QString dob;
        QString gender;
        QString fullName;
        QString residentialAddress;
        QString residentialWard;
        QString residentialWardCode;
        QString residentialDistrict;
        QString residentialDistrictCode;
        QString residentialProvince;
        QString residentialProvinceCode;
        QString currentAddress;
        QString currentWard;
        QString currentWardCode;
        QString currentDistrict;
        QString currentDistrictCode;
        QString currentProvince;
        QString currentProvinceCode;
        // Being a plain bool, an absent value cannot be told apart from false.
        bool isUSCitizen = false;
        // Defaults to true, and the key table repeats that true, so change both together.
        bool isUseCurAddress = true;
        QString uses;
        QString createdDate;
        QString updatedDate;
        QString pidIssueDate;
        QString pidIssueLoc;

        static Data fromJson(const Json& map);
        OrderedJson toJson() const;
    };

    Data data;

    static LeadInfoResponseModel41 fromJson(const Json& map);
    OrderedJson toJson() const;
};

}  // namespace ekyc
