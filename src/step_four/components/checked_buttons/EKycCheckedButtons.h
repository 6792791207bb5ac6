#pragma once
#include <QWidget>
#include <functional>
#include <vector>

#include "step_four/components/checked_buttons/EKycCheckedButtonModel.h"

namespace ekyc {

class EKycCheckedButton;

// A row of choice boxes, from the start. `selectedIndex` is the position of the checked box; -1 or
// any position outside the list checks none. A tap moves the check mark at once, then calls
// `onChanged` with the tapped item; the caller's later setSelectedIndex wins.
class EKycCheckedButtons : public QWidget {
    Q_OBJECT
public:
    EKycCheckedButtons(std::vector<EKycCheckedButtonModel> items,
                       std::function<void(const EKycCheckedButtonModel&)> onChanged, int selectedIndex,
                       QWidget* parent = nullptr);

    int selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(int index);
    const std::vector<EKycCheckedButton*>& buttons() const { return buttons_; }

private:
    std::vector<EKycCheckedButton*> buttons_;
    std::function<void(const EKycCheckedButtonModel&)> onChanged_;
    int selectedIndex_;
};

}  // namespace ekyc
