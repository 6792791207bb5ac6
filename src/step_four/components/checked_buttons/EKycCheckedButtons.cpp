/*
 * Builds one `EKycCheckedButton` per item in a row, keeps their pointers, and sends each tap
 * through `setSelectedIndex` before `onChanged_`. Selection is held both as `selectedIndex_` and
 * as each button's checked flag, and `setSelectedIndex` keeps the two in step.
 */
#include "step_four/components/checked_buttons/EKycCheckedButtons.h"

#include <QHBoxLayout>

#include "step_four/components/checked_buttons/EKycCheckedButton.h"

namespace ekyc {

EKycCheckedButtons::EKycCheckedButtons(std::vector<EKycCheckedButtonModel> items,
                                       std::function<void(const EKycCheckedButtonModel&)> onChanged,
                                       int selectedIndex, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)), selectedIndex_(selectedIndex) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (size_t i = 0; i < items.size(); ++i) {
        // Only the last box drops the trailing gap of 20.
        const bool isLast = i + 1 == items.size();
        auto* button = new EKycCheckedButton(isLast, int(i) == selectedIndex, items[i],
                                             [this](const EKycCheckedButtonModel& tapped) {
                                                 // Selection goes by the item's own `index` field,
                                                 // not its position, so the check lands on the box
                                                 // whose position equals that value.
                                                 setSelectedIndex(tapped.index);
                                                 if (onChanged_) onChanged_(tapped);
                                             });
        buttons_.push_back(button);
        row->addWidget(button);
    }
    // The stretch keeps the boxes at the start of the row.
    row->addStretch(1);
}

void EKycCheckedButtons::setSelectedIndex(int index) {
    selectedIndex_ = index;
    // Every box is compared with `index`, so a value matching no position unchecks them all.
    for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setChecked(int(i) == index);
}

}  // namespace ekyc
