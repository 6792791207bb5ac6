#pragma once
#include <QString>
#include <optional>

namespace ekyc {

// Body of the services submission; the step-four holder edits it field by field.
// Members are written in the wire order, which puts secretQuestion and userNameRegisterZuv before the branch details.
struct FourPointTwoRequestModel {
    QString answerQuestion;
    QString cardRegister;
    QString daoCode;
    QString email;
    QString emailRegisterZuv;
    std::optional<bool> isReceiveAtHome;
    std::optional<bool> isRegisterCard;
    std::optional<bool> isRegisterCardVirtual;
    QString receiveAtHomeDetail;
    QString receiveAtHomeDistrict;
    QString receiveAtHomeDistrictCode;
    QString receiveAtHomeProvince;
    QString receiveAtHomeProvinceCode;
    QString receiveAtHomeWards;
    QString receiveAtHomeWardsCode;
    QString receiveCardBranchCode;
    QString secretQuestion;
    QString userNameRegisterZuv;
    QString receiveCardBranchAddress;
    QString receiveCardBranchProvince;
    QString receiveCardBranchProvinceCode;
    QString receiveCardBranchDistrict;
    QString receiveCardBranchDistrictCode;
    QString receiveCardBranchName;

    // Compact JSON text with every member, in the wire order.
    QString toJson() const;
};

}  // namespace ekyc
