#pragma once
#include <QWidget>
#include <functional>

namespace ekyc {

// The wizard header: five numbered step marks (marks up to `step` in the brand colour), a 25-px gap,
// then the step title centred across the screen width with the back arrow at its left.
class EKycStepIndicator : public QWidget {
    Q_OBJECT
public:
    EKycStepIndicator(int step, std::function<void()> onBack, QWidget* parent = nullptr);

    int step() const { return step_; }
    // The title of a step; empty for any value outside 1..5.
    static QString titleFor(int step);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int titleHeight() const;

    int step_;
    QWidget* titleStack_;
};

}  // namespace ekyc
