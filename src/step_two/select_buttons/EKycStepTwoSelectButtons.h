#pragma once
#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <vector>

#include "step_two/select_buttons/EKycStepTwoSelectButtonModel.h"

namespace ekyc {

// A chip button: padding 12, corner radius 8, bold 12-px label.
class EKycStepTwoChipButton : public QAbstractButton {
    Q_OBJECT
public:
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool isFilled() const { return filled_; }

protected:
    EKycStepTwoChipButton(const QString& text, bool filled, std::function<void()> onPressed, QWidget* parent);
    void paintEvent(QPaintEvent* event) override;

private:
    bool filled_;
};

// The chosen chip: filled with the brand colour, white label.
class EKycStepTwoSelectButtonAction : public EKycStepTwoChipButton {
    Q_OBJECT
public:
    EKycStepTwoSelectButtonAction(const QString& text, std::function<void()> onPressed, QWidget* parent = nullptr)
        : EKycStepTwoChipButton(text, true, std::move(onPressed), parent) {}
};

// Any other chip: translucent white, outlined and labelled in FFC4C4C4.
class EKycStepTwoSelectButtonActionNoBg : public EKycStepTwoChipButton {
    Q_OBJECT
public:
    EKycStepTwoSelectButtonActionNoBg(const QString& text, std::function<void()> onPressed, QWidget* parent = nullptr)
        : EKycStepTwoChipButton(text, false, std::move(onPressed), parent) {}
};

// The length chips after a 37-px gap, 16 px apart. Chips that do not fit across the screen go on
// to another line (a search can give up to 13).
class EKycStepTwoSelectButtons : public QWidget {
    Q_OBJECT
public:
    EKycStepTwoSelectButtons(std::vector<EKycStepTwoSelectButtonModel> items, int selectedIndex,
                             std::function<void(const EKycStepTwoSelectButtonModel&)> onTap, QWidget* parent = nullptr);

    // Shows other chips or another choice; the chips go only when something changed (later, as the
    // tapped chip may be the caller).
    void setChips(std::vector<EKycStepTwoSelectButtonModel> items, int selectedIndex);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Places the chips for `width`; returns the height they take.
    int arrange(int width, bool apply) const;

    void makeChips();

    std::vector<EKycStepTwoSelectButtonModel> items_;
    int selectedIndex_;
    std::function<void(const EKycStepTwoSelectButtonModel&)> onTap_;
    std::vector<QAbstractButton*> chips_;
};

}  // namespace ekyc
