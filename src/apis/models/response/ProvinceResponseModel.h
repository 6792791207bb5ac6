#pragma once
#include <QString>
#include <vector>

#include "apis/models/response/BaseResponseModel.h"

namespace ekyc {

// One branch of the bank.
struct BranchInfos {
    QString branchName;
    QString branchCode;
    QString branchType;
    QString branchAddress;

    static BranchInfos fromJson(const Json& map);
    OrderedJson toJson() const;
};

// One ward.
struct WardsInfos {
    QString wardName;
    QString wardCode;
    QString wardType;
    QString wardId;

    static WardsInfos fromJson(const Json& map);
    OrderedJson toJson() const;
};

// One district with its wards and branches.
struct DistrictsInfos {
    QString districtName;
    QString districtCode;
    QString districtType;
    std::vector<WardsInfos> wardsInfos;
    std::vector<BranchInfos> branchInfos;

    static DistrictsInfos fromJson(const Json& map);
    OrderedJson toJson() const;
};

// One province with its districts and branches.
struct ProvinceInfos {
    QString provinceName;
    QString provinceCode;
    QString provinceType;
    std::vector<DistrictsInfos> districtsInfos;
    std::vector<BranchInfos> branchInfos;

    static ProvinceInfos fromJson(const Json& map);
    OrderedJson toJson() const;
};

// The administrative tree with the bank's branches.
struct ProvinceResponseModel {
    struct Data {
        std::vector<ProvinceInfos> provinceInfos;

        static Data fromJson(const Json& map);
        OrderedJson toJson() const;
    };

    QString status;
    QString code;
    QString message;
    Data data;

    static ProvinceResponseModel fromJson(const Json& map);
    OrderedJson toJson() const;
};

}  // namespace ekyc
