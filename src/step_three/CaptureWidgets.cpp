/*
 * Widgets shared by the card capture screens. CaptureStage leaves all placement to a callback,
 * which it runs on resize and whenever a child asks for another size. CaptureWindow draws either a
 * guide image or the captured crop after a JPEG round trip. CaptureBanner is a rounded box whose
 * height follows its wrapped text. ShutterButton switches between two icons and a spinner driven
 * by a timer. TapIcon is an icon button that runs a callback on click.
 */
#include "step_three/CaptureWidgets.h"

#include <QDateTime>
#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "components/EKycFonts.h"
#include "components/EKycMediumText.h"
#include "components/EKycSpinner.h"
#include "platform/ImageAssets.h"
#include "step_three/EKycStepThreeNotifier.h"

namespace ekyc {
namespace {

constexpr QRgb kBannerFill = 0x19E20600;
constexpr QRgb kBannerText = 0xFFE20600;
const QString kGuide = QStringLiteral("assets/images/camera_temp.png");
const QString kCapture = QStringLiteral("./assets/images/ic_capture.png");
const QString kCaptureDisabled = QStringLiteral("./assets/images/ic_capture_disabled.png");

}  // namespace

CaptureStage::CaptureStage(std::function<void()> place, QWidget* parent) : QWidget(parent), place_(std::move(place)) {}

bool CaptureStage::event(QEvent* event) {
    // Without a layout of its own, the box is where Qt posts its children's requests for another size.
    if (event->type() == QEvent::LayoutRequest) {
        // Returns true without calling the base handler, so the request is consumed once place_
        // has placed everything again.
        place_();
        return true;
    }
    return QWidget::event(event);
}

void CaptureStage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The base handler runs first, so the new size is already in effect when place_ reads it.
    place_();
}

CaptureWindow::CaptureWindow(QWidget* parent) : QWidget(parent) {}

void CaptureWindow::setCapturedImage(const QImage& image) {
    // An equal cache key means the same image data, so repeated refreshes with the same crop skip
    // the re-encoding. A null image following a null image also stops here.
    if (image.cacheKey() == captured_.cacheKey()) return;
    captured_ = image;
    shown_ = QImage();
    // The crop is encoded with the notifier's JPEG encoder and decoded again, so the window shows
    // what is uploaded. If decoding fails, shown_ stays null and the guide is drawn instead.
    if (!image.isNull()) shown_.loadFromData(EKycStepThreeNotifier::encodeJpeg(image), "JPG");
    update();
}

void CaptureWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!shown_.isNull()) {
        painter.drawImage(rect(), shown_);
        return;
    }
    // The guide is scaled to the window at the device pixel ratio. A missing asset draws nothing,
    // leaving the background visible.
    const QPixmap guide = ImageAssets::pixmap(kGuide, size(), devicePixelRatioF());
    if (!guide.isNull()) painter.drawPixmap(rect(), guide);
}

CaptureBanner::CaptureBanner(QWidget* parent)
    : EKycRoundedBox(QColor::fromRgba(kBannerFill), Qt::white, 1, Radii::all(4), parent),
      text_(new EKycText(QString(), EKycFonts::font(EKycFonts::kMedium, 14), QColor::fromRgba(kBannerText),
                         Qt::AlignHCenter, this)) {
    text_->setObjectName(QStringLiteral("bannerText"));
    // 4 px from the sides, 10 from the top and 9 from the bottom, the 1-px border included.
    auto* layout = new QVBoxLayout(this);
    // Each margin subtracts the 1-px border width given to the base box.
    layout->setContentsMargins(4 - 1, 10 - 1, 4 - 1, 9 - 1);
    layout->addWidget(text_);
}

void CaptureBanner::setMessage(const QString& message) {
    if (text_->text() != message) text_->setText(message);
}

QString CaptureBanner::message() const { return text_->text(); }

// Mirrors the margins: 10 above and 9 below the text, and 4 on each side, so the text wraps at the
// width minus 8. For example, a width of 343 asks the text for its height at 335.
int CaptureBanner::heightForWidth(int width) const { return 10 + text_->heightForWidth(width - 8) + 9; }

ShutterButton::ShutterButton(QWidget* parent)
    : QAbstractButton(parent), spin_(new QTimer(this)), usableIcon_(kCapture, QSize(80, 80)),
      unusableIcon_(kCaptureDisabled, QSize(80, 80)) {
    setFixedSize(80, 80);
    setCursor(Qt::PointingHandCursor);
    // A 16-ms interval gives about 60 repaints per second while loading, and each repaint draws
    // the spinner for the current time.
    spin_->setInterval(16);
    // qOverload picks the update() overload that takes no arguments, which a timeout can connect
    // to.
    connect(spin_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void ShutterButton::setLoading(bool loading) {
    // An unchanged state returns early, so the spinner timer is not restarted.
    if (loading_ == loading) return;
    loading_ = loading;
    if (loading_)
        spin_->start();
    else
        spin_->stop();
    update();
}

void ShutterButton::setUsable(bool usable) {
    if (usable_ == usable) return;
    usable_ = usable;
    update();
}

void ShutterButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (loading_) {
        // The spinner's phase comes from the clock, not from a frame counter, so it turns at the
        // same speed however often it is painted.
        EKycSpinner::paint(painter, QRectF(rect()), QDateTime::currentMSecsSinceEpoch());
        return;
    }
    // An icon that failed to load leaves the button blank, but the button still takes taps.
    const QPixmap& icon = (usable_ ? usableIcon_ : unusableIcon_).pixmap(devicePixelRatioF());
    if (!icon.isNull()) painter.drawPixmap(rect(), icon);
}

TapIcon::TapIcon(const QString& asset, QSize size, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent), icon_(asset, size) {
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    // The callback is moved into the connection. An empty callback is checked, so a click then
    // does nothing.
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

void TapIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The greyed state follows isEnabled only; a disabled button still paints its icon.
    if (!isEnabled()) painter.setOpacity(0.35);  // greyed out while it does nothing
    const QPixmap& icon = icon_.pixmap(devicePixelRatioF());
    if (!icon.isNull()) painter.drawPixmap(rect(), icon);
}

}  // namespace ekyc
