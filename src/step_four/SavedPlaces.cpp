/*
 * Resolves saved place codes to pointers into the caller's province list, so each pointer stays
 * valid only while that vector and its nested lists are left unchanged. The address lookup walks
 * down the levels and stops at the first level it cannot find. The branch lookup scans every
 * province with no early exit.
 */
#include "step_four/SavedPlaces.h"

namespace ekyc {
namespace {

// The first item of `items` whose code is `code`; none for an empty code.
template <class Item>
const Item* firstWithCode(const std::vector<Item>& items, QString Item::*codeOf, const QString& code) {
    if (code.isEmpty()) return nullptr;
    for (const Item& item : items)
        if (item.*codeOf == code) return &item;
    return nullptr;
}

}  // namespace

SavedAddress findSavedAddress(const std::vector<ProvinceInfos>& provinces, const QString& provinceCode,
                              const QString& districtCode, const QString& wardCode) {
    SavedAddress found;
    // Each level is searched only under the one found above it. An unknown province code leaves
    // district and ward null even when their codes exist elsewhere in the list.
    found.province = firstWithCode(provinces, &ProvinceInfos::provinceCode, provinceCode);
    if (found.province)
        found.district = firstWithCode(found.province->districtsInfos, &DistrictsInfos::districtCode, districtCode);
    if (found.district) found.last = firstWithCode(found.district->wardsInfos, &WardsInfos::wardCode, wardCode);
    return found;
}

SavedBranch findSavedBranch(const std::vector<ProvinceInfos>& provinces, const QString& provinceCode,
                            const QString& districtCode, const QString& branchCode) {
    SavedBranch found;
    // No match is tied to `provinceCode`. A district or branch found under another province still
    // counts, so the three pointers may belong to different provinces.
    for (const ProvinceInfos& p : provinces) {
        if (!provinceCode.isEmpty() && p.provinceCode == provinceCode) found.province = &p;
        for (const DistrictsInfos& d : p.districtsInfos)
            if (!districtCode.isEmpty() && d.districtCode == districtCode) found.district = &d;
        for (const BranchInfos& b : p.branchInfos)
            if (!branchCode.isEmpty() && b.branchCode == branchCode) found.last = &b;
    }
    return found;
}

}  // namespace ekyc
