#pragma once
#include <QAbstractButton>
#include <QColor>
#include <functional>

class QTimer;

namespace ekyc {

// What tells the two action buttons apart.
struct EKycButtonLook {
    QColor background;
    QColor border;
    double borderWidth;  // 0 = hairline
    QColor textColor;
};

// Shared painter of the primary and secondary buttons: 12-px padding, corner radius 8, bold
// 16-px "svn_gilroy_medium" label (wrapping), a press highlight, at least 48 px tall.
class EKycButtonBase : public QAbstractButton {
    Q_OBJECT
public:
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    EKycButtonBase(const QString& text, QWidget* parent);
    virtual EKycButtonLook look() const = 0;
    virtual bool showsSpinner() const { return false; }

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void startSpinnerIfNeeded();
    void stopSpinner();

private:
    QTimer* spinnerTimer_ = nullptr;
};

// The primary button. Background: the brand colour when `isEnabled`, 4CC4C4C4 otherwise; a
// spinner instead of the text while `loading`. A press calls `onPressed` only when enabled and not
// loading (the press highlight shows regardless).
class EKycButtonAction : public EKycButtonBase {
    Q_OBJECT
public:
    EKycButtonAction(const QString& text, bool isEnabled, bool loading, std::function<void()> onPressed,
                     QWidget* parent = nullptr);

    bool isActionEnabled() const { return isEnabled_; }
    bool loading() const { return loading_; }
    void setActionEnabled(bool enabled);
    void setLoading(bool loading);

protected:
    EKycButtonLook look() const override;
    bool showsSpinner() const override { return loading_; }

private:
    bool isEnabled_;
    bool loading_;
};

}  // namespace ekyc
