/*
 * Shows the province, district and ward boxes plus the detail line of EKycAddressFields, and owns
 * the choice made in them. The constructor wires each box tap to an open*Dialog coroutine and
 * passes detail edits and focus loss to the callbacks. setAddress replaces the tree and resolves
 * the given codes into selected_ and the box labels. Each dialog awaits choose(), which pushes an
 * EKycSearchableList and yields the tapped entry. The dialog then updates selected_ and the cached
 * item lists and reports through a callback. openList_ keeps a second list page from opening while
 * one is up.
 */
#include "step_four/components/choose_address/EKycChooseAddress.h"

#include "components/EKycTextInput.h"
#include "platform/Navigator.h"
#include "step_four/SavedPlaces.h"
#include "step_four/components/choose_address/EKycSearchableList.h"

namespace ekyc {
EKycChooseAddress::EKycChooseAddress(Navigator& navigator, Callbacks callbacks, QWidget* parent)
    : EKycAddressFields(parent), navigator_(navigator), callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("EKycChooseAddress"));
    // Every box reads kUnchosen until setAddress gives a tree and codes.
    for (EKycAddressBox* box : {provinceBox(), districtBox(), wardBox()}) box->setLabel(kUnchosen);
    // Each tap starts a coroutine whose returned task is not kept, so the box does not wait for
    // the page.
    provinceBox()->setOnTap([this] { openCityDialog(); });
    districtBox()->setOnTap([this] { openDistrictDialog(); });
    wardBox()->setOnTap([this] { openWardDialog(); });

    EKycTextInput* detail = detailField();
    // textEdited, unlike textChanged, is not emitted for programmatic changes, so only the
    // customer's typing reaches onDetailChanged.
    connect(detail, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Every callback may be empty and is checked before it is called.
        if (callbacks_.onDetailChanged) callbacks_.onDetailChanged(text);
    });
    detail->setOnFocusLost([this] {
        if (callbacks_.onDetailFocusLost) callbacks_.onDetailFocusLost();
    });
}

void EKycChooseAddress::setAddress(std::vector<ProvinceInfos> provinces, const QString& provinceCode,
                                   const QString& districtCode, const QString& wardCode) {
    provinces_ = std::move(provinces);
    // Nothing from the previous tree survives: the district and ward lists stay empty here and are
    // built lazily the first time their box is tapped.
    provinceItems_.clear();
    districtItems_.clear();
    wardItems_.clear();
    for (QString& code : selected_) code.clear();
    QString labels[3] = {kUnchosen, kUnchosen, kUnchosen};
    for (const ProvinceInfos& p : provinces_) provinceItems_.emplace_back(p.provinceCode, p.provinceName);
    // Each of province, district and last may be null; a null one leaves its selected_ slot empty
    // and its label kUnchosen.
    const SavedAddress saved = findSavedAddress(provinces_, provinceCode, districtCode, wardCode);
    if (saved.province) {
        selected_[0] = saved.province->provinceCode;
        labels[0] = saved.province->provinceName;
    }
    if (saved.district) {
        selected_[1] = saved.district->districtCode;
        labels[1] = saved.district->districtName;
    }
    if (saved.last) {
        selected_[2] = saved.last->wardCode;
        labels[2] = saved.last->wardName;
    }
    provinceBox()->setLabel(labels[0]);
    districtBox()->setLabel(labels[1]);
    wardBox()->setLabel(labels[2]);
}

void EKycChooseAddress::setDetailAddress(const QString& text) { detailField()->showText(text); }

// Linear search; the pointer points into provinces_ and is valid only until the next setAddress
// replaces that vector.
const ProvinceInfos* EKycChooseAddress::province(const QString& code) const {
    for (const ProvinceInfos& p : provinces_)
        if (p.provinceCode == code) return &p;
    return nullptr;
}

// Looks only under the given province, so a district code that belongs to another province gives
// null.
const DistrictsInfos* EKycChooseAddress::district(const QString& provinceCode, const QString& code) const {
    const ProvinceInfos* p = province(provinceCode);
    if (!p) return nullptr;
    for (const DistrictsInfos& d : p->districtsInfos)
        if (d.districtCode == code) return &d;
    return nullptr;
}

// Empty when the province code is unknown or empty, e.g. before any province is chosen, so the
// page then opens with no entries.
std::vector<EKycSearchableListModel> EKycChooseAddress::districtItemsOf(const QString& provinceCode) const {
    std::vector<EKycSearchableListModel> items;
    if (const ProvinceInfos* p = province(provinceCode))
        for (const DistrictsInfos& d : p->districtsInfos) items.emplace_back(d.districtCode, d.districtName);
    return items;
}

std::vector<EKycSearchableListModel> EKycChooseAddress::wardItemsOf(const QString& provinceCode,
                                                                     const QString& districtCode) const {
    std::vector<EKycSearchableListModel> items;
    if (const DistrictsInfos* d = district(provinceCode, districtCode))
        for (const WardsInfos& w : d->wardsInfos) items.emplace_back(w.wardCode, w.wardName);
    return items;
}

QCoro::Task<std::optional<EKycSearchableListModel>> EKycChooseAddress::choose(std::vector<EKycSearchableListModel> items) {
    // The widget can be destroyed while the page is up, and self turns null then, so no member is
    // touched after the await.
    QPointer<EKycChooseAddress> self(this);
    Route* route = navigator_.push(new EKycSearchableList(navigator_, std::move(items)),
                                   RouteOptions::fullscreenDialogPage());
    // Set before awaiting so that a tap during the wait finds it and returns.
    openList_ = route;
    const Completer<QVariant> result = route->result();
    const QVariant value = co_await result;
    if (!self) co_return std::nullopt;
    // Cleared only once the page has answered, which lets the boxes open pages again.
    openList_ = nullptr;
    // A route that completes with a value that is not an entry, as going back does, gives nullopt.
    if (!value.canConvert<EKycSearchableListModel>()) co_return std::nullopt;
    co_return value.value<EKycSearchableListModel>();
}

QCoro::Task<void> EKycChooseAddress::openCityDialog() {
    if (openList_) co_return;  // one list page at a time
    QPointer<EKycChooseAddress> self(this);
    // choose takes its items by value, so provinceItems_ keeps its own copy for the next tap.
    QCoro::Task<std::optional<EKycSearchableListModel>> picking = choose(provinceItems_);
    const std::optional<EKycSearchableListModel> chosen = co_await std::move(picking);
    if (!self || !chosen) co_return;
    // Re-choosing the selected province keeps the district and ward; choosing code "B" while "A"
    // is selected clears both.
    const bool isNew = chosen->code != selected_[0];
    selected_[0] = chosen->code;
    // Rebuilt even when the same province is chosen again.
    districtItems_ = districtItemsOf(chosen->code);
    provinceBox()->setLabel(chosen->name);
    if (isNew) {
        // The district and ward belonged to the old province.
        selected_[1].clear();
        selected_[2].clear();
        wardItems_.clear();
        districtBox()->setLabel(kUnchosen);
        wardBox()->setLabel(kUnchosen);
    }
    // Called after the codes and labels are updated, so the callback sees the new state.
    if (callbacks_.onProvinceSelected) callbacks_.onProvinceSelected(*chosen);
}

QCoro::Task<void> EKycChooseAddress::openDistrictDialog() {
    if (openList_) co_return;
    QPointer<EKycChooseAddress> self(this);
    // Built from selected_[0]; with no province chosen the list is empty.
    if (districtItems_.empty()) districtItems_ = districtItemsOf(selected_[0]);
    QCoro::Task<std::optional<EKycSearchableListModel>> picking = choose(districtItems_);
    const std::optional<EKycSearchableListModel> chosen = co_await std::move(picking);
    if (!self || !chosen) co_return;
    const bool isNew = chosen->code != selected_[1];
    selected_[1] = chosen->code;
    // The wards are looked up under the current province, so both codes must still agree.
    wardItems_ = wardItemsOf(selected_[0], chosen->code);
    districtBox()->setLabel(chosen->name);
    if (isNew) {
        selected_[2].clear();
        wardBox()->setLabel(kUnchosen);
    }
    if (callbacks_.onDistrictSelected) callbacks_.onDistrictSelected(*chosen);
}

QCoro::Task<void> EKycChooseAddress::openWardDialog() {
    if (openList_) co_return;
    QPointer<EKycChooseAddress> self(this);
    // Needs both codes; if either matches nothing in the tree, the page opens empty.
    if (wardItems_.empty()) wardItems_ = wardItemsOf(selected_[0], selected_[1]);
    QCoro::Task<std::optional<EKycSearchableListModel>> picking = choose(wardItems_);
    const std::optional<EKycSearchableListModel> chosen = co_await std::move(picking);
    if (!self || !chosen) co_return;
    // The ward is the last level, so nothing below it needs clearing.
    selected_[2] = chosen->code;
    wardBox()->setLabel(chosen->name);
    if (callbacks_.onWardSelected) callbacks_.onWardSelected(*chosen);
}

}  // namespace ekyc
