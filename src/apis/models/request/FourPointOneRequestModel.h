#pragma once
#include <QString>

namespace ekyc {

// Body of the personal-details submission; the step-four holder edits it field by field.
struct FourPointOneRequestModel {
    QString gender;
    bool isUSCitizen = false;
    QString residentialProvince;
    QString residentialProvinceCode;
    QString residentialDistrict;
    QString residentialDistrictCode;
    QString residentialWard;
    QString residentialWardCode;
    QString residentialAddress;
    bool isUseCurAddress = false;
    QString currentProvince;
    QString currentDistrict;
    QString currentWard;
    QString currentProvinceCode;
    QString currentDistrictCode;
    QString currentWardCode;
    QString currentAddress;
    QString uses;

    // Compact JSON text with every member, in the wire order.
    QString toJson() const;
};

}  // namespace ekyc
