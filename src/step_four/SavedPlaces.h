#pragma once
// Where a saved place code meets the list a page reads. The choosers show their choices by these
// lookups and the step-four holder keeps its codes by them, so a code is sent only as it is shown.
#include <QString>
#include <array>
#include <vector>

#include "apis/models/response/ProvinceResponseModel.h"

namespace ekyc {

// The places of a list that saved codes stand for, from the province down; null where the list holds
// none. An empty code stands for nothing.
template <class Last>
struct SavedPlace {
    const ProvinceInfos* province = nullptr;
    const DistrictsInfos* district = nullptr;
    const Last* last = nullptr;  // the ward of an address, the branch itself of a branch

    // Which of the three levels the list holds.
    std::array<bool, 3> listed() const { return {province != nullptr, district != nullptr, last != nullptr}; }
};

// An address: each level is looked for under the one found above it.
using SavedAddress = SavedPlace<WardsInfos>;
SavedAddress findSavedAddress(const std::vector<ProvinceInfos>& provinces, const QString& provinceCode,
                              const QString& districtCode, const QString& wardCode);

// A branch: the district is looked for among every province's districts and the branch among every
// province's own branch list (the one that carries the addresses); the last match counts.
using SavedBranch = SavedPlace<BranchInfos>;
SavedBranch findSavedBranch(const std::vector<ProvinceInfos>& provinces, const QString& provinceCode,
                            const QString& districtCode, const QString& branchCode);

}  // namespace ekyc
