#pragma once
// Where a saved place code meets the list a page reads. The choosers show their choices by these
// lookups and the step-four holder keeps its codes by them, so a code is sent only as it is shown.
#include <QString>
#include <vector>

#include "apis/models/response/ProvinceResponseModel.h"

namespace ekyc {

// The places of a list that saved address codes stand for; null where the list holds none. Each level
// is looked for under the one found above it, and an empty code stands for nothing.
struct SavedAddress {
    const ProvinceInfos* province = nullptr;
    const DistrictsInfos* district = nullptr;
    const WardsInfos* ward = nullptr;
};
SavedAddress findSavedAddress(const std::vector<ProvinceInfos>& provinces, const QString& provinceCode,
                              const QString& districtCode, const QString& wardCode);

// The same for a branch. The district is looked for among every province's districts and the branch
// among every province's own branch list (the one that carries the addresses); the last match counts.
struct SavedBranch {
    const ProvinceInfos* province = nullptr;
    const DistrictsInfos* district = nullptr;
    const BranchInfos* branch = nullptr;
};
SavedBranch findSavedBranch(const std::vector<ProvinceInfos>& provinces, const QString& provinceCode,
                            const QString& districtCode, const QString& branchCode);

}  // namespace ekyc
