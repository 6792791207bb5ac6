#pragma once
#include <QLineEdit>
#include <QWidget>
#include <array>
#include <functional>

namespace ekyc {

class EKycOTPNotifier;

// One 45 x 48 box holding one digit of the code. Focusing it selects its digit, so typing
// replaces it.
class EKycOTPEditText : public QLineEdit {
    Q_OBJECT
public:
    EKycOTPEditText(std::function<void(const QString&)> onChanged, const QString& initialText,
                    QWidget* parent = nullptr);

    QSize sizeHint() const override { return {45, 48}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The row of six boxes. Each box stands for its position of the code: the notifier holds what
// the boxes hold, and boxes emptied in the notifier (a cleared code) are emptied on screen. A typed
// digit moves the focus to the next box, an emptied box to the one before.
class EKycOTPEditTexts : public QWidget {
    Q_OBJECT
public:
    explicit EKycOTPEditTexts(EKycOTPNotifier& notifier, QWidget* parent = nullptr);

    EKycOTPEditText* box(int position) const { return boxes_.at(size_t(position)); }
    // Puts the focus in the first box (the boxes' auto-focus when the screen opens).
    void focusFirstBox();

private:
    void onBoxChanged(int position, const QString& text);
    void showNotifierDigits();

    EKycOTPNotifier& notifier_;
    std::array<EKycOTPEditText*, 6> boxes_{};
};

}  // namespace ekyc
