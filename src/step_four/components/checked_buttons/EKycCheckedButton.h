#pragma once
#include <QWidget>
#include <functional>

#include "step_four/components/checked_buttons/EKycCheckedButtonModel.h"

namespace ekyc {

// One framed choice box, 48 high: a check image (when checked), a gap of 8 and the item's name;
// white with a brand border and brand text when checked, transparent with a grey border otherwise.
// Unless it is the last of its row a gap of 20 follows it. A tap calls `onTap` with the item.
class EKycCheckedButton : public QWidget {
    Q_OBJECT
public:
    EKycCheckedButton(bool isLast, bool isChecked, EKycCheckedButtonModel item,
                      std::function<void(const EKycCheckedButtonModel&)> onTap, QWidget* parent = nullptr);

    const EKycCheckedButtonModel& item() const { return item_; }
    bool isChecked() const { return isChecked_; }
    void setChecked(bool checked);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kHeight = 48;
    static constexpr int kGapAfter = 20;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The framed box, without the gap after it.
    QRect boxRect() const;

    bool isLast_;
    bool isChecked_;
    bool pressed_ = false;
    EKycCheckedButtonModel item_;
    std::function<void(const EKycCheckedButtonModel&)> onTap_;
};

}  // namespace ekyc
