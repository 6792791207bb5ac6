#pragma once
#include <QString>

namespace ekyc {

// One length chip of the search results.
struct EKycStepTwoSelectButtonModel {
    int id = 0;     // position among the chips
    QString name;   // the label
    QString value;  // the group's account-number length, as decimal text
    bool operator==(const EKycStepTwoSelectButtonModel&) const = default;
};

}  // namespace ekyc
