/*
 * Picks a bank branch with its own three boxes rather than the shared address fields. The province
 * box spans the row, and the district and branch boxes sit side by side with a line under each. An
 * address block stays hidden until an address is known. setBranch resolves stored codes through
 * findSavedBranch. Each open*Dialog awaits choose(), updates the codes and the cached lists and
 * calls its callback. The branch list offers the province's branches until a district is picked,
 * then that district's. The shown address is always looked up in the province's branch list.
 */
#include "step_four/components/choose_branch/EKycChooseBranch.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "components/EKycColors.h"
#include "components/EKycFonts.h"
#include "components/EKycMediumText.h"
#include "platform/Navigator.h"
#include "step_four/SavedPlaces.h"
#include "step_four/components/choose_address/EKycAddressFields.h"
#include "step_four/components/choose_address/EKycSearchableList.h"

namespace ekyc {
namespace {

// Both overloads keep the tree's order and take the code and name of each element.
std::vector<EKycSearchableListModel> itemsOf(const std::vector<BranchInfos>& branches) {
    std::vector<EKycSearchableListModel> items;
    for (const BranchInfos& b : branches) items.emplace_back(b.branchCode, b.branchName);
    return items;
}

std::vector<EKycSearchableListModel> itemsOf(const std::vector<DistrictsInfos>& districts) {
    std::vector<EKycSearchableListModel> items;
    for (const DistrictsInfos& d : districts) items.emplace_back(d.districtCode, d.districtName);
    return items;
}

// A box with its label 18 above and a line 8 below it (the error line, or an empty one of its height).
QVBoxLayout* labelledBox(const QString& label, EKycAddressBox* box, EKycText* line) {
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(new EKycMediumText(label));
    column->addSpacing(18);
    column->addWidget(box);
    column->addSpacing(8);
    // The line is passed in so the caller can keep a pointer to the one it will write.
    column->addWidget(line);
    return column;
}

EKycText* errorStyleLine() {
    const QFont font = EKycFonts::font(EKycFonts::kMedium, 12);
    auto* line = new EKycText(QString(), font, colors::color(colors::kError));
    // The minimum height, font height plus stackedMarksOverflow, keeps an empty line as tall as a
    // filled one, so the boxes do not move when an error appears.
    line->setMinimumHeight(QFontMetrics(font).height() + stackedMarksOverflow(font));
    return line;
}

}  // namespace

EKycChooseBranch::EKycChooseBranch(Navigator& navigator, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), navigator_(navigator), callbacks_(std::move(callbacks)) {
    setObjectName(QStringLiteral("EKycChooseBranch"));
    // Index-matched with boxes_: 0 province, 1 district, 2 branch.
    const char* const names[] = {"branchProvince", "branchDistrict", "branch"};
    for (int i = 0; i < 3; ++i) {
        boxes_[i] = new EKycAddressBox;
        boxes_[i]->setObjectName(QString::fromLatin1(names[i]));
        boxes_[i]->setLabel(kUnchosen);
    }
    provinceBox()->setOnTap([this] { openCityDialog(); });
    districtBox()->setOnTap([this] { openDistrictDialog(); });
    branchBox()->setOnTap([this] { openBranchDialog(); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new EKycMediumText(QStringLiteral("Tỉnh/ Thành phố")));
    column->addSpacing(18);
    column->addWidget(provinceBox());
    column->addSpacing(16);
    auto* halves = new QHBoxLayout;
    halves->setSpacing(16);
    // This line is never stored, so it stays empty; it only gives the district half the same
    // height as the branch half so the two boxes line up.
    halves->addLayout(labelledBox(QStringLiteral("Quận huyện"), districtBox(), errorStyleLine()), 1);
    // The only line setErrorBranch writes.
    error_ = errorStyleLine();
    error_->setObjectName(QStringLiteral("branchError"));
    halves->addLayout(labelledBox(QStringLiteral("Chi nhánh"), branchBox(), error_), 1);
    column->addLayout(halves);

    addressBlock_ = new QWidget;
    auto* address = new QVBoxLayout(addressBlock_);
    address->setContentsMargins(0, 16, 0, 0);
    address->setSpacing(0);
    address->addWidget(new EKycMediumText(QStringLiteral("Địa chỉ chi tiết")));
    address->addSpacing(11);
    addressText_ = new EKycMediumText(QString());
    addressText_->setObjectName(QStringLiteral("branchAddress"));
    address->addWidget(addressText_);
    // Hidden until showAddress receives a non-empty address.
    addressBlock_->hide();
    column->addWidget(addressBlock_);
    column->addSpacing(11);
}

void EKycChooseBranch::setBranch(std::vector<ProvinceInfos> provinces, const QString& provinceCode,
                                 const QString& districtCode, const QString& branchCode) {
    provinces_ = std::move(provinces);
    provinceItems_.clear();
    districtItems_.clear();
    branchItems_.clear();
    // All three codes start empty and are filled only for the levels findSavedBranch resolves.
    selectedProvinceCode_.clear();
    selectedDistrictCode_.clear();
    selectedBranchCode_.clear();
    QString labels[3] = {kUnchosen, kUnchosen, kUnchosen};
    QString address;
    for (const ProvinceInfos& p : provinces_) provinceItems_.emplace_back(p.provinceCode, p.provinceName);
    // A null level leaves its code empty and its label kUnchosen; a null last also leaves the
    // address empty.
    const SavedBranch saved = findSavedBranch(provinces_, provinceCode, districtCode, branchCode);
    if (saved.province) {
        selectedProvinceCode_ = saved.province->provinceCode;
        labels[0] = saved.province->provinceName;
    }
    if (saved.district) {
        selectedDistrictCode_ = saved.district->districtCode;
        labels[1] = saved.district->districtName;
    }
    if (saved.last) {
        selectedBranchCode_ = saved.last->branchCode;
        labels[2] = saved.last->branchName;
        address = saved.last->branchAddress;
    }
    for (int i = 0; i < 3; ++i) boxes_[i]->setLabel(labels[i]);
    // Also stores the address and hides the block when it is empty.
    showAddress(address);
}

void EKycChooseBranch::setErrorBranch(bool error) {
    // isErrorShown reports true only while this text is non-empty.
    const QString text = error ? EKycAddressFields::kRequired : QString();
    if (error_->text() != text) error_->setText(text);
}

bool EKycChooseBranch::isErrorShown() const { return !error_->text().isEmpty(); }

void EKycChooseBranch::showAddress(const QString& address) {
    // branchAddress() returns this value, so it matches the text that shows.
    branchAddress_ = address;
    if (addressText_->text() != address) addressText_->setText(address);
    addressBlock_->setVisible(!address.isEmpty());
}

const ProvinceInfos* EKycChooseBranch::province(const QString& code) const {
    for (const ProvinceInfos& p : provinces_)
        if (p.provinceCode == code) return &p;
    return nullptr;
}

const DistrictsInfos* EKycChooseBranch::district(const QString& provinceCode, const QString& code) const {
    const ProvinceInfos* p = province(provinceCode);
    if (!p) return nullptr;
    for (const DistrictsInfos& d : p->districtsInfos)
        if (d.districtCode == code) return &d;
    return nullptr;
}

QCoro::Task<std::optional<EKycSearchableListModel>> EKycChooseBranch::choose(std::vector<EKycSearchableListModel> items) {
    // Same flow as the address chooser: self guards the members against the widget being destroyed
    // during the await, and openList_ blocks a second page.
    QPointer<EKycChooseBranch> self(this);
    Route* route = navigator_.push(new EKycSearchableList(navigator_, std::move(items)),
                                   RouteOptions::fullscreenDialogPage());
    openList_ = route;
    const Completer<QVariant> picked = route->result();
    const QVariant value = co_await picked;
    if (!self) co_return std::nullopt;
    openList_ = nullptr;
    if (!value.canConvert<EKycSearchableListModel>()) co_return std::nullopt;
    co_return value.value<EKycSearchableListModel>();
}

QCoro::Task<void> EKycChooseBranch::openCityDialog() {
    if (openList_) co_return;  // one list page at a time
    QPointer<EKycChooseBranch> self(this);
    QCoro::Task<std::optional<EKycSearchableListModel>> picking = choose(provinceItems_);
    const std::optional<EKycSearchableListModel> chosen = co_await std::move(picking);
    if (!self || !chosen) co_return;
    // Unlike the address chooser, even re-choosing the same province clears the district, branch
    // and address.
    selectedProvinceCode_ = chosen->code;
    // The district and branch belonged to the province before; until a district is picked, the
    // branch list offers every branch of the province.
    selectedDistrictCode_.clear();
    selectedBranchCode_.clear();
    districtItems_.clear();
    branchItems_.clear();
    // An unknown province code leaves both lists empty, and the next page opens with no entries.
    if (const ProvinceInfos* p = province(chosen->code)) {
        districtItems_ = itemsOf(p->districtsInfos);
        branchItems_ = itemsOf(p->branchInfos);
    }
    provinceBox()->setLabel(chosen->name);
    districtBox()->setLabel(kUnchosen);
    branchBox()->setLabel(kUnchosen);
    // A province change always hides the branch address.
    showAddress({});
    if (callbacks_.onProvinceChanged) callbacks_.onProvinceChanged(*chosen);
}

QCoro::Task<void> EKycChooseBranch::openDistrictDialog() {
    if (openList_) co_return;
    QPointer<EKycChooseBranch> self(this);
    // Lazy fill after setBranch, which leaves the list empty; with no province chosen it stays
    // empty.
    if (districtItems_.empty())
        if (const ProvinceInfos* p = province(selectedProvinceCode_)) districtItems_ = itemsOf(p->districtsInfos);
    QCoro::Task<std::optional<EKycSearchableListModel>> picking = choose(districtItems_);
    const std::optional<EKycSearchableListModel> chosen = co_await std::move(picking);
    if (!self || !chosen) co_return;
    selectedDistrictCode_ = chosen->code;
    // Any district pick drops the branch, even the same district again.
    selectedBranchCode_.clear();
    branchItems_.clear();
    // From now on only the district's own branches are offered.
    if (const DistrictsInfos* d = district(selectedProvinceCode_, chosen->code)) branchItems_ = itemsOf(d->branchInfos);
    districtBox()->setLabel(chosen->name);
    branchBox()->setLabel(kUnchosen);
    showAddress({});
    if (callbacks_.onDistrictChanged) callbacks_.onDistrictChanged(*chosen);
}

QCoro::Task<void> EKycChooseBranch::openBranchDialog() {
    if (openList_) co_return;
    QPointer<EKycChooseBranch> self(this);
    // After setBranch with no district, no district matches and the list stays empty; this path
    // never falls back to the province's branches.
    if (branchItems_.empty())
        if (const DistrictsInfos* d = district(selectedProvinceCode_, selectedDistrictCode_)) branchItems_ = itemsOf(d->branchInfos);
    QCoro::Task<std::optional<EKycSearchableListModel>> picking = choose(branchItems_);
    const std::optional<EKycSearchableListModel> chosen = co_await std::move(picking);
    if (!self || !chosen) co_return;
    selectedBranchCode_ = chosen->code;
    // The address comes from the province's own branch list.
    QString address;
    if (const ProvinceInfos* p = province(selectedProvinceCode_))
        for (const BranchInfos& b : p->branchInfos)
            if (b.branchCode == chosen->code) address = b.branchAddress;
    branchBox()->setLabel(chosen->name);
    showAddress(address);
    // The name is passed again beside the entry that already holds it.
    if (callbacks_.onBranchChanged) callbacks_.onBranchChanged(*chosen, address, chosen->name);
}

}  // namespace ekyc
