#pragma once
#include <QString>
#include <vector>

#include "apis/models/response/BaseResponseModel.h"

namespace ekyc {

// One account-number offer of the special-account search.
struct DataItem {
    QString account;
    QString onlineFeeAmount;
    QString offlineFeeAmount;
    QString feeCurrency;
    double vatAmount = 0.0;
    QString vipCode;

    static DataItem fromJson(const Json& map);
    OrderedJson toJson() const;
};

// Answer of the special-account search: offers grouped by account-number length.
struct SearchSpecialAccountResponseModel : BaseResponseModel {
    struct Data {
        std::vector<DataItem> vip3, vip4, vip5, vip6, vip7, vip8, vip9, vip10, vip11, vip12, vip13, vip14, vip15;

        static Data fromJson(const Json& map);
        OrderedJson toJson() const;
    };

    Data data;

    static SearchSpecialAccountResponseModel fromJson(const Json& map);
    OrderedJson toJson() const;
};

}  // namespace ekyc
