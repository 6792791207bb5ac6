/*
 * Declares the lead record's payload as 70 typed members inside a model that inherits the envelope
 * from BaseResponseModel, with fromJson and toJson backed by a per-field key table.
 */
#pragma once
#include <QString>
#include <optional>

#include "apis/models/response/BaseResponseModel.h"

namespace ekyc {

// The fuller lead record for the services screen.
struct LeadInfoResponseModel : BaseResponseModel {
    // This is the payload carried under "data", and its member order matches the order of the key
    // table entries.
    struct Data {
        QString id;
        QString lastStepName;
        QString lastStepCode;
        QString type;
        // Kept as text rather than bool despite its name, so it is read and written as a string.
        QString isEtb;
        QString status;
        QString kycStatus;
        QString kycStatusCreateDate;
        QString kss1Status;
        QString kss2Status;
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
        QString createdDate;
        QString updatedDate;
        QString accountNumber;
        QString caStatus;
        QString alCode;
        QString receiveAtHomeProvince;
        QString receiveAtHomeProvinceCode;
        QString receiveAtHomeDistrict;
        QString receiveAtHomeDistrictCode;
        QString receiveAtHomeWards;
        QString receiveAtHomeWardsCode;
        QString receiveAtHomeDetail;
        QString receiveCardBranchCode;
        // A std::optional<bool> holds three states (unset, true and false), so an absent value
        // stays distinguishable from false.
        std::optional<bool> isRegisterCard;
        // Starts as true rather than unset, and the key table passes the same default, so the two
        // must change together.
        std::optional<bool> isReceiveAtHome = true;
        QString cardRegister;
        QString userNameRegisterZuv;
        QString emailRegisterZuv;
        QString daoCode;
        QString introducer;
        // The default "SQM" is repeated in the key table, so keep both in step.
        QString secretQuestion = QStringLiteral("SQM");
        QString answerQuestion;
        QString isYqmEmailExist;
        // Plain bools default to false and, unlike the optional flags, cannot record that a value
        // was absent.
        bool isYqmUserNamelExist = false;
        bool isCanRegisterCardVirtual = false;
        QString nameInCard;
        std::optional<bool> isRegisterCardVirtual;
        QString onlineFeeAmount;
        QString feeCurrency;
        QString uses;
        QString receiveCardBranchProvince;
        QString receiveCardBranchProvinceCode;
        QString receiveCardBranchDistrict;
        QString receiveCardBranchDistrictCode;
        QString receiveCardBranchName;
        QString receiveCardBranchAddress;
        QString companyCif;
        // Defaults to false here, while the personal-details record's member of the same name
        // defaults to true.
        bool isUseCurAddress = false;
        QString pidIssueDate;
        QString pidIssueLoc;

        static Data fromJson(const Json& map);
        OrderedJson toJson() const;
    };

    Data data;

    static LeadInfoResponseModel fromJson(const Json& map);
    OrderedJson toJson() const;
};

}  // namespace ekyc
