#pragma once
#include <QAbstractButton>
#include <QImage>
#include <QWidget>
#include <functional>

#include "components/EKycRoundedBox.h"
#include "platform/ImageAssets.h"

class QTimer;

namespace ekyc {

class EKycText;

// The full-screen box of a camera page, whose pieces are placed by hand: `place` runs whenever the box
// is resized and whenever one of its pieces asks for another size (a text that now wraps otherwise, a
// piece shown or hidden), so no placement outlives the size it was made for. The pieces it places are
// its own children: a child's request for another size reaches only its parent.
class CaptureStage : public QWidget {
    Q_OBJECT
public:
    explicit CaptureStage(std::function<void()> place, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void()> place_;
};

// The card-sized window of a capture screen: the guide drawing over the live picture, or the crop
// being uploaded in its place.
class CaptureWindow : public QWidget {
    Q_OBJECT
public:
    explicit CaptureWindow(QWidget* parent = nullptr);
    // A null image shows the guide.
    void setCapturedImage(const QImage& image);
    bool showsCapturedImage() const { return !shown_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage captured_;
    QImage shown_;  // the crop as sent: JPEG-encoded and decoded again
};

// The red message box under the window of a capture screen.
class CaptureBanner : public EKycRoundedBox {
    Q_OBJECT
public:
    explicit CaptureBanner(QWidget* parent = nullptr);
    void setMessage(const QString& message);
    QString message() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    EKycText* text_;
};

// The 80 x 80 shutter: the capture icon, or a spinner while an upload runs. It takes taps in both.
class ShutterButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ShutterButton(QWidget* parent = nullptr);
    void setLoading(bool loading);
    bool isLoading() const { return loading_; }
    // Greyed out when there is no camera to take a picture with.
    void setUsable(bool usable);
    bool isUsable() const { return usable_; }
    QSize sizeHint() const override { return {80, 80}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool loading_ = false;
    bool usable_ = true;
    QTimer* spin_;
    AssetPixmap usableIcon_;
    AssetPixmap unusableIcon_;
};

// A bundled icon that calls back when tapped.
class TapIcon : public QAbstractButton {
    Q_OBJECT
public:
    TapIcon(const QString& asset, QSize size, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override { return icon_.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AssetPixmap icon_;
};

}  // namespace ekyc
