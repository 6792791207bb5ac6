/*
 * Runs the front and back identity-card capture screens, which share EKycStepThreeCameraScreen and
 * differ only in their CaptureScreenSpec. The screen lays hand-placed pieces on a CaptureStage
 * over a camera preview and opens the first camera. A shutter tap hands the latest frame to the
 * SDK's CardValidation, which reports through OnCardValidationCallback; that callback either
 * writes an error into EKycStepThreeNotifier or starts the upload. Changes in the notifier and in
 * the camera both lead to refresh, which pushes the current state into the widgets. Changes in the
 * app's state pause, release or reopen the camera, depending on the spec.
 */
#include "step_three/EKycStepThreeCamera.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "components/EKycFonts.h"
#include "components/EKycMediumText.h"
#include "ekyc_sdk/utils/inage_utils.h"
#include "helpers/EventHelper.h"
#include "helpers/ToastHelper.h"
#include "platform/CameraPreview.h"
#include "platform/Console.h"
#include "platform/Navigator.h"
#include "step_one/EKycStepOneNotifier.h"
#include "step_three/CaptureWidgets.h"
#include "step_three/CardGuidance.h"

namespace ekyc {
namespace {

// The capture rectangle the card check crops to. It lies 10 px below the drawn window.
constexpr double kMaskLeft = 16, kMaskTop = 210, kMaskHeight = 228;
// The width of the side bars and the horizontal margin of the pieces placed across the stage.
constexpr int kSide = 16;

// A plain widget filled with white, used to cover the preview around the capture window.
QWidget* whitePanel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    return panel;
}

}  // namespace

const CaptureScreenSpec EKycStepThreeFrontCamera::kSpec{
    CaptureSide::front,
    "EKycStepThreeFrontCamera",
    "3.1   Chụp mặt trước CMND/ CCCD",
    "Đưa mặt trước CMND/ CCCD của bạn lên trước camera và bấm chụp",
    sdk::ValidationStep::CARDFRONT,
    "Take picture failed",
    "reg_ekyc_gttt_start",
    true,
};

// The back spec leaves out the accepted-card event. takePicture of the callback checks for the
// null pointer before logging an event.
const CaptureScreenSpec EKycStepThreeBackCamera::kSpec{
    CaptureSide::back,
    "EKycStepThreeBackCamera",
    "3.2   Chụp mặt sau CMND/ CCCD",
    "Đưa mặt sau CMND/ CCCD của bạn lên trước camera và bấm chụp",
    sdk::ValidationStep::CARDBACK,
    "Looix khi chupj anhr",
    nullptr,
    false,
};

EKycStepThreeFrontCamera::EKycStepThreeFrontCamera(BuildContext context) : EKycStepThreeCameraScreen(context, kSpec) {}

EKycStepThreeBackCamera::EKycStepThreeBackCamera(BuildContext context) : EKycStepThreeCameraScreen(context, kSpec) {}

OnCardValidationCallback::OnCardValidationCallback(BuildContext currentContext, const CaptureScreenSpec& spec,
                                                   std::function<void()> onBeforeReview,
                                                   std::function<void()> onReviewClosed)
    : currentContext_(std::move(currentContext)), spec_(spec), onBeforeReview_(std::move(onBeforeReview)),
      onReviewClosed_(std::move(onReviewClosed)) {}

void OnCardValidationCallback::takePicture(const QImage& image, sdk::CardValidationClass cardClass, bool isValid) {
    // A result that arrives after the screen stops being shown is dropped, so a late SDK call
    // leaves the notifier alone.
    if (!currentContext_.isShown()) return;
    auto& holder = currentContext_.read<EKycStepThreeNotifier>();
    if (image.isNull()) {
        // A missing image only shows the spec's toast; this side's error state is left as it was.
        ToastHelper::showError(QString::fromUtf8(spec_.noImageToast));
        return;
    }
    // On a valid card, the error is cleared, the spec's event is logged if it has one, and the
    // upload starts with the callbacks that release the camera before the review and reopen it
    // afterwards.
    if (isValid) {
        holder.setIsError(spec_.side, false);
        holder.setErrorMessage(spec_.side, QString());
        if (spec_.acceptedEvent) EventHelper::registerEventOnly(QString::fromUtf8(spec_.acceptedEvent));
        holder.upload(spec_.side, currentContext_, image, onBeforeReview_, onReviewClosed_);
        return;
    }
    // An invalid verdict shows the guidance for its class; a class with no guidance gives an empty
    // message with the error flag still raised.
    holder.setErrorMessage(spec_.side, getMessageFromCardValidationResult(cardClass));
    holder.setIsError(spec_.side, true);
}

EKycStepThreeCameraScreen::EKycStepThreeCameraScreen(BuildContext context, const CaptureScreenSpec& spec)
    : EKycPage(context), spec_(spec) {
    setObjectName(QString::fromLatin1(spec.screenName));
    // The camera list is copied once, so later changes in the step-one notifier do not reach this
    // screen.
    cameras_ = context.read<EKycStepOneNotifier>().cameras();
    // The screen opens its first camera while it is being pushed.
    camera_ = new ScreenCamera([this] { return isTopPage() || (!route() && !Navigator::isRouteClosed(this)); },
                               [this](const CameraFrame& frame) { weNDACameraImage_ = frame; }, this);
    connect(camera_, &ScreenCamera::changed, this, &EKycStepThreeCameraScreen::refresh);
    // The widgets must exist before refresh touches them, and the SDK must exist before a shutter
    // tap can reach it, so build and initWENDASDK come first.
    build();
    initWENDASDK();
    refresh();
    listenTo(context.read<EKycStepThreeNotifier>());
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &EKycStepThreeCameraScreen::didChangeAppLifecycleState);
    // Opens only the first camera in the list. The task is not awaited, and camera_'s changed
    // signal refreshes the screen once the camera is open.
    if (!cameras_.empty()) onNewCameraSelected(cameras_[0]);
}

EKycStepThreeCameraScreen::~EKycStepThreeCameraScreen() {
    // The camera goes with the screen, which is no longer there to redraw.
    disconnect(camera_, nullptr, this, nullptr);
}

void EKycStepThreeCameraScreen::build() {
    stage_ = new CaptureStage([this] { layoutStage(); });
    stage_->setObjectName(QStringLiteral("stage"));
    preview_ = new CameraPreview(stage_);
    preview_->setObjectName(QStringLiteral("preview"));
    // The white panels only cover the picture around the window; every piece over them is the stage's
    // own, so that a piece that changes its size has the stage place it again.
    topPanel_ = whitePanel(stage_);
    leftBar_ = whitePanel(stage_);
    rightBar_ = whitePanel(stage_);
    bottomPanel_ = whitePanel(stage_);

    title_ = new EKycMediumText(QString::fromUtf8(spec_.title), 16, QFont::Normal, QFont::StyleNormal, Qt::AlignHCenter);
    title_->setParent(stage_);
    title_->setObjectName(QStringLiteral("title"));
    back_ = new TapIcon(QStringLiteral("./assets/images/ic_back.png"), QSize(24, 24), [this] { onBackPressed(); },
                        stage_);
    back_->setObjectName(QStringLiteral("back"));
    guidance_ = new EKycMediumText(QString::fromUtf8(spec_.guidance), 14, QFont::Normal, QFont::StyleNormal,
                                   Qt::AlignHCenter);
    guidance_->setParent(stage_);
    guidance_->setObjectName(QStringLiteral("guidance"));

    window_ = new CaptureWindow(stage_);
    window_->setObjectName(QStringLiteral("window"));

    banner_ = new CaptureBanner(stage_);
    banner_->setObjectName(QStringLiteral("banner"));
    shutter_ = new ShutterButton(stage_);
    shutter_->setObjectName(QStringLiteral("shutter"));
    connect(shutter_, &QAbstractButton::clicked, this, &EKycStepThreeCameraScreen::takePicture);
    switch_ = new TapIcon(QStringLiteral("./assets/images/ic_switch_camera.png"), QSize(24, 24),
                          [this] { switchCamera(); }, stage_);
    switch_->setObjectName(QStringLiteral("switchCamera"));

    column()->addWidget(stage_);
}

void EKycStepThreeCameraScreen::resizeEvent(QResizeEvent* event) {
    EKycPage::resizeEvent(event);
    // The page shows no scroll bars: the stage is as tall as the page.
    stage_->setFixedHeight(std::max(height(), kTopPanelHeight + kWindowHeight + 200));
}

void EKycStepThreeCameraScreen::showEvent(QShowEvent* event) {
    EKycPage::showEvent(event);
    layoutStage();
    // The back handler is installed only once; later show events only place the stage again.
    if (backActionSet_) return;
    // The system back action is the screen's own back arrow.
    if (Route* own = route()) {
        backActionSet_ = true;
        QPointer<EKycStepThreeCameraScreen> self(this);
        own->setBackActionHandler([self] {
            if (self) self->onBackPressed();
        });
    }
}

void EKycStepThreeCameraScreen::layoutStage() {
    // place_ can run from layout requests while build is still creating pieces. preview_ is
    // created first and switch_ last, so both being set means every piece exists.
    if (!preview_ || !switch_) return;  // still being built
    const int w = stage_->width();
    const int h = stage_->height();
    preview_->setGeometry(0, 0, w, h);

    topPanel_->setGeometry(0, 0, w, kTopPanelHeight);
    // The title's height follows its wrapping at the full width. The title sits 47 px from the
    // top, and the guidance starts 47 px below the title.
    const int titleHeight = title_->heightForWidth(w);
    title_->setGeometry(0, 47, w, titleHeight);
    // The back arrow sits 2 px above the top of the title.
    back_->move(kSide, 47 - 2);
    guidance_->setGeometry(kSide, 47 + titleHeight + 47, w - 2 * kSide, guidance_->heightForWidth(w - 2 * kSide));

    // The side bars and the window share the band from kTopPanelHeight to kTopPanelHeight +
    // kWindowHeight, and the window spans the width between the bars.
    leftBar_->setGeometry(0, kTopPanelHeight, kSide, kWindowHeight);
    rightBar_->setGeometry(w - kSide, kTopPanelHeight, kSide, kWindowHeight);
    window_->setGeometry(kSide, kTopPanelHeight, w - 2 * kSide, kWindowHeight);

    const int bottomTop = kTopPanelHeight + kWindowHeight;
    // Clamped at zero, so a stage shorter than the bottom of the window gives the panel no
    // negative height.
    bottomPanel_->setGeometry(0, bottomTop, w, std::max(h - bottomTop, 0));
    int y = bottomTop + 16;
    if (!banner_->isHidden()) {
        const int bannerHeight = banner_->heightForWidth(w - 2 * kSide);
        banner_->setGeometry(kSide, y, w - 2 * kSide, bannerHeight);
        y += bannerHeight;
    } else {
        // A hidden banner still takes 34 px. For example, with w = 375 and no banner, the shutter
        // is placed at x = 147 and y = bottomTop + 16 + 34 + 80.
        y += 34;
    }
    y += 80;
    shutter_->move((w - 80) / 2, y);
    // The switch sits in the middle of the box right of the shutter.
    const int boxLeft = w / 2 + 40;
    const int boxWidth = w / 2 - 40;
    switch_->move(boxLeft + (boxWidth - 24) / 2, y + (80 - 24) / 2);
}

void EKycStepThreeCameraScreen::refresh() {
    const auto& holder = context().read<EKycStepThreeNotifier>();
    const CaptureSide side = spec_.side;
    shutter_->setLoading(holder.isLoading());
    shutter_->setUsable(!cameras_.empty());
    // The captured crop replaces the guide only while the notifier marks this side as captured.
    window_->setCapturedImage(holder.isCaptured(side) ? holder.capturedImage(side) : QImage());
    const bool noCamera = cameras_.empty();
    // With no camera, the banner is always shown with kNoCamera, which takes the place of any
    // error for this side.
    const bool showBanner = noCamera || holder.isError(side);
    // The stage places the banner again on any change of its size: a message of another length, or
    // the banner shown or hidden.
    banner_->setMessage(noCamera ? kNoCamera : holder.errorMessage(side));
    banner_->setVisible(showBanner);
    // The preview gets a null controller until the camera has finished initialising, so it shows
    // nothing in the meantime.
    preview_->setController(camera_->isInitialized() ? camera_->controller() : nullptr);
}

void EKycStepThreeCameraScreen::initWENDASDK() {
    const QSize screen = context().screenSize();
    sdkConfig_.screenSize = QSizeF(screen);
    // The mask runs from kMaskLeft to 16 px short of the right edge. For example, a screen 390 px
    // wide gives a mask 358 px wide at kMaskTop, kMaskHeight tall.
    sdkConfig_.maskView = {kMaskLeft, kMaskTop, screen.width() - 32.0, kMaskHeight};
    sdkConfig_.validationStep = spec_.validationStep;
    // selectedCameraIndex_ is still 0 here, so the SDK starts with the first camera, the same one
    // the constructor opens.
    if (!cameras_.empty()) sdkConfig_.cameraDescription = cameras_[std::size_t(selectedCameraIndex_)];
    QPointer<EKycStepThreeCameraScreen> self(this);
    auto callback = std::make_unique<OnCardValidationCallback>(
        context(), spec_,
        [self] {
            // Before the review opens, the camera is released and the held frame is cleared.
            if (self) self->disposeCamera();
        },
        [self] {
            // On the next turn of the event loop: a review also closes when the whole window goes, and then
            // this screen goes with it.
            if (self)
                QMetaObject::invokeMethod(
                    self, [self] { self->onPushNavigatorBack(); }, Qt::QueuedConnection);
        });
    // The callback now belongs to CardValidation. isSdkReady_ is set only after the SDK exists, so
    // takePicture ignores taps until then.
    cardValidation_ = std::make_unique<sdk::CardValidation>(sdkConfig_, std::move(callback));
    isSdkReady_ = true;
}

QCoro::Task<void> EKycStepThreeCameraScreen::onNewCameraSelected(CameraDescription description) {
    // The camera_->open task is awaited, so this coroutine finishes when the camera has opened.
    QCoro::Task<void> opening = camera_->open(std::move(description));
    co_await std::move(opening);
}

void EKycStepThreeCameraScreen::disposeCamera() {
    // Clearing the frame first means a tap during the release finds no frame and returns.
    weNDACameraImage_.reset();
    camera_->release();
}

void EKycStepThreeCameraScreen::takePicture() {
    if (cameras_.empty() || !isSdkReady_) return;
    auto& holder = context().read<EKycStepThreeNotifier>();
    // One upload at a time: a second one would race the first on its file and open a second review.
    if (holder.isLoading()) return;
    if (!weNDACameraImage_) return;
    // The frame checked is the one held at the moment of the tap, and the notifier receives that
    // same frame.
    const CameraFrame frame = weNDACameraImage_;
    holder.setWeNDACameraImage(frame);
    try {
        // detect reports its verdict through OnCardValidationCallback::takePicture; failures come
        // back here as the exceptions caught below.
        cardValidation_->detect(*frame);
    } catch (const CameraException& e) {
        ToastHelper::showError(QStringLiteral("Error occured while taking picture: ") + QString::fromUtf8(e.what()));
    } catch (const sdk::ImageConversionError& e) {
        // An image that cannot be converted shows the same guidance as a card outside the frame.
        refuseFrame(QString::fromUtf8(e.what()));
    } catch (const sdk::CardValidationError& e) {
        // A validation error while the model is still loading is only logged, so an early press
        // changes nothing on screen.
        if (cardValidation_->isModelLoaded())
            refuseFrame(QString::fromUtf8(e.what()));
        else
            Console::print(QString::fromUtf8(e.what()));  // the model is still loading: the press does nothing
    } catch (const std::exception& e) {
        Console::print(QString::fromUtf8(e.what()));
    }
}

void EKycStepThreeCameraScreen::refuseFrame(const QString& why) {
    Console::print(why);
    auto& holder = context().read<EKycStepThreeNotifier>();
    // Every refused frame shows the invalid_background guidance and raises this side's error flag.
    holder.setErrorMessage(spec_.side, getMessageFromCardValidationResult(sdk::CardValidationClass::invalid_background));
    holder.setIsError(spec_.side, true);
}

void EKycStepThreeCameraScreen::switchCamera() {
    // One camera has nothing to switch to; a switch already under way is not interrupted.
    if (cameras_.size() < 2 || camera_->isOpening()) return;
    camera_->hidePicture();
    // The index toggles between 0 and 1 only, so any camera past the second is never chosen.
    selectedCameraIndex_ = selectedCameraIndex_ == 0 ? 1 : 0;
    const CameraDescription camera = cameras_[std::size_t(selectedCameraIndex_)];
    onNewCameraSelected(camera);
    // The SDK switches as soon as the opening starts; the opening itself is not awaited.
    cardValidation_->changeCamera(camera);
}

void EKycStepThreeCameraScreen::onBackPressed() {
    // The camera is released and loading is reset before closing, and lowerCaptured resets only
    // this screen's side in the notifier.
    disposeCamera();
    auto& holder = context().read<EKycStepThreeNotifier>();
    holder.setIsLoading(false);
    holder.lowerCaptured(spec_.side);
    close();
}

void EKycStepThreeCameraScreen::onPushNavigatorBack() {
    // Reopens the selected camera once a review has closed; with no camera there is nothing to
    // reopen.
    if (cameras_.empty()) return;
    onNewCameraSelected(cameras_[std::size_t(selectedCameraIndex_)]);
}

void EKycStepThreeCameraScreen::didChangeAppLifecycleState(Qt::ApplicationState state) {
    // A screen covered by later pages holds no camera and leaves the life cycle to the top one.
    if (cameras_.empty() || !isTopPage()) return;
    const bool resumed = state == Qt::ApplicationActive;
    // On the front screen, any state other than active releases the camera, and becoming active
    // opens the selected camera again.
    if (spec_.releasesOnAnyPause) {
        if (resumed)
            onNewCameraSelected(cameras_[std::size_t(selectedCameraIndex_)]);
        else
            disposeCamera();
        return;
    }
    // The back screen acts only on a camera that finished opening, and only when inactive.
    CameraController* controller = camera_->controller();
    // A camera that is missing or still opening is left alone on the back screen.
    if (!controller || !controller->value().isInitialized) return;
    // On the back screen, only the inactive state pauses the camera. Becoming active reopens the
    // camera described by the controller; the suspended and hidden states change nothing.
    if (state == Qt::ApplicationInactive) {
        camera_->pause();
    } else if (resumed) {
        const CameraDescription camera = controller->description();
        onNewCameraSelected(camera);
    }
}

}  // namespace ekyc
