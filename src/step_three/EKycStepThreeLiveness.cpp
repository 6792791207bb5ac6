#include "step_three/EKycStepThreeLiveness.h"

#include <QAbstractButton>
#include <QFile>
#include <QPainter>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <optional>

#include "apis/ApiHelper.h"
#include "apis/models/JsonFields.h"
#include "apis/models/response/CaptureLivenessResponseModel.h"
#include "app/StepRouter.h"
#include "components/EKycMediumText.h"
#include "helpers/EventHelper.h"
#include "helpers/ToastHelper.h"
#include "helpers/app_config.h"
#include "helpers/app_func.h"
#include "platform/AssetImage.h"
#include "platform/CameraPreview.h"
#include "platform/Console.h"
#include "platform/ImageAssets.h"
#include "platform/Navigator.h"
#include "platform/ScreenCall.h"
#include "step_one/EKycAlertDialog.h"
#include "step_one/EKycStepOneNotifier.h"
#include "step_three/CaptureWidgets.h"
#include "step_three/EKycStepThreeLivenessInstruction.h"
#include "step_three/EKycStepThreeLivenessNotifier.h"
#include "step_three/FaceCheckModels.h"
#include "utils/ScopeExit.h"

namespace ekyc {
namespace {

using Holder = EKycStepThreeLivenessNotifier;

int timeDivisor = 1;

// The capture rectangle of the face check: the full width, between the top and bottom panels.
constexpr double kMaskTop = 173;
constexpr double kMaskVerticalMargins = 346;

constexpr int kTopPanelTop = 68;
constexpr int kPanelWidth = 296;
constexpr int kBottomGap = 32;
constexpr int kRecordSize = 80;
constexpr int kCloseRowHeight = 16;
constexpr int kCloseIconSize = 24;

const QString kFaceFrame = QStringLiteral("./assets/images/liveness_face_bg.png");
const QString kMessageBackground = QStringLiteral("./assets/images/bg_liveness_msg.png");
const QString kAvatar = QStringLiteral("./assets/images/ic_liveness_avatar_1.png");
const QString kCloseIcon = QStringLiteral("./assets/images/ic_x.png");
const QString kSwitchIcon = QStringLiteral("./assets/images/ic_switch_camera.png");

// What a liveness verdict shows and does to the record button.
struct VerdictLook {
    const char* name;
    const char* message;
    int state;
};
const VerdictLook kVerdicts[] = {
    {"MASK", "Vui lòng bỏ khẩu trang", Holder::kNotReady},
    {"COVER", "Khuôn mặt đang bị che", Holder::kNotReady},
    {"HAND", "Khuôn mặt đang bị che", Holder::kNotReady},
    {"SUNGLASSES", "Vui lòng bỏ kính", Holder::kNotReady},
    {"TWO_FACE", "Xuất hiện nhiều khuôn mặt trong hình", Holder::kNotReady},
    {"SMALL_FACE", "Vui lòng tiến sát mặt vào khung hình", Holder::kNotReady},
    {"VALID", "Vui lòng ấn nút quay", Holder::kReady},
    {"NO_FACE", "Vui lòng đưa khuôn mặt vào khung hình", Holder::kNotReady},
};

// The guidance shown while recording, by the step before the verdict moves it.
QString guidanceMessage(int step) {
    if (step < 0) return QStringLiteral("Vui lòng để chính giữa khuôn mặt");
    switch (step) {
        case 1: return QStringLiteral("Vui lòng quay mặt sang trái");
        case 2: return QStringLiteral("Vui lòng quay mặt sang phải");
        case 3: return QStringLiteral("Vui lòng giữ nguyên khuôn mặt");
        default: return {};
    }
}

// The head turn moves the guidance: far right of the band to "hold still", far left to "turn right",
// anything else (a percent that is not a number included) to "turn left".
int nextGuidanceStep(double percent) {
    if (percent < -50) return 2;
    if (percent > 50) return 3;
    return 1;
}

bool isToast(const Route* route) { return route->content() && route->content()->property("toastError").isValid(); }

// Takes the topmost route that is not a toast off the navigator.
void popTopRoute(Navigator& navigator) {
    const auto& routes = navigator.routes();
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
        if (isToast(*it)) continue;
        if (navigator.canPop()) navigator.removeRoute(*it);
        return;
    }
}

// A tap area with a small icon in its top-left corner (the close button).
class CornerIconButton : public QAbstractButton {
public:
    CornerIconButton(const QString& asset, QSize area, QSize icon, QWidget* parent)
        : QAbstractButton(parent), asset_(asset), icon_(icon) {
        setFixedSize(area);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QPixmap pixmap = ImageAssets::pixmap(asset_, icon_, devicePixelRatioF());
        if (!pixmap.isNull()) painter.drawPixmap(QRect(QPoint(0, 0), icon_), pixmap);
    }

private:
    QString asset_;
    QSize icon_;
};

// The full-screen box of the page; its children are placed whenever it is resized.
class Stage : public QWidget {
public:
    explicit Stage(std::function<void()> onResize) : onResize_(std::move(onResize)) {}

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        onResize_();
    }

private:
    std::function<void()> onResize_;
};

}  // namespace

void EKycStepThreeLiveness::setTimeDivisorForTesting(int divisor) { timeDivisor = std::max(1, divisor); }

int EKycStepThreeLiveness::scaled(int milliseconds) { return milliseconds / timeDivisor; }

EKycStepThreeLiveness::EKycStepThreeLiveness(BuildContext context)
    : EKycPage(context), messageThrottler_(scaled(1000)), buttonStateThrottler_(scaled(300)),
      guidanceThrottler_(scaled(1000)) {
    setObjectName(QStringLiteral("EKycStepThreeLiveness"));
    cameras_ = context.read<EKycStepOneNotifier>().cameras();
    // The second camera (the front one on a phone) when there is one.
    selectedCameraIndex_ = cameras_.size() >= 2 ? 1 : 0;
    timer_.setInterval(scaled(1000));
    connect(&timer_, &QTimer::timeout, this, &EKycStepThreeLiveness::onTick);
    build();
    initWENDASDK();
    refresh();
    listenTo(context.read<Holder>());
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &EKycStepThreeLiveness::didChangeAppLifecycleState);
    QPointer<EKycStepThreeLiveness> self(this);
    AppFunc::setTimeout(
        [self] {
            if (self) self->resetState();
        },
        scaled(300));
}

EKycStepThreeLiveness::~EKycStepThreeLiveness() { leave(); }

void EKycStepThreeLiveness::build() {
    stage_ = new Stage([this] { layoutStage(); });
    stage_->setObjectName(QStringLiteral("stage"));
    preview_ = new CameraPreview(stage_);
    preview_->setObjectName(QStringLiteral("preview"));
    faceFrame_ = new AssetImage(kFaceFrame, QSize(), ImageFit::fill, stage_);
    faceFrame_->setObjectName(QStringLiteral("faceFrame"));
    faceFrame_->setAttribute(Qt::WA_TransparentForMouseEvents);

    countdownText_ = new EKycMediumText(QString(), 14, QFont::Normal, QFont::StyleNormal, Qt::AlignHCenter);
    countdownText_->setParent(stage_);
    countdownText_->setObjectName(QStringLiteral("countdown"));
    recordButton_ = new ShutterButton(stage_);
    recordButton_->setObjectName(QStringLiteral("record"));
    connect(recordButton_, &QAbstractButton::clicked, this, [this] { startVideoRecording(); });
    switch_ = new TapIcon(kSwitchIcon, QSize(24, 24), [this] { switchCamera(); }, stage_);
    switch_->setObjectName(QStringLiteral("switchCamera"));

    messageBackground_ = new AssetImage(kMessageBackground, QSize(kPanelWidth, 105), ImageFit::contain, stage_);
    messageBackground_->setObjectName(QStringLiteral("messageBackground"));
    avatar_ = new AssetImage(kAvatar, QSize(78, 78), ImageFit::cover, stage_);
    avatar_->setObjectName(QStringLiteral("avatar"));
    message_ = new EKycMediumText(QString(), 14);
    message_->setParent(stage_);
    message_->setObjectName(QStringLiteral("message"));
    // The close button: a 60 x 60 tap area with the icon in its top-left corner.
    close_ = new CornerIconButton(kCloseIcon, QSize(60, 60), QSize(kCloseIconSize, kCloseIconSize), stage_);
    connect(static_cast<QAbstractButton*>(close_), &QAbstractButton::clicked, this, [this] { onClose(); });
    close_->setObjectName(QStringLiteral("close"));

    column()->addWidget(stage_);
}

void EKycStepThreeLiveness::resizeEvent(QResizeEvent* event) {
    EKycPage::resizeEvent(event);
    stage_->setFixedHeight(height());  // the page shows no scroll bars
}

void EKycStepThreeLiveness::showEvent(QShowEvent* event) {
    EKycPage::showEvent(event);
    layoutStage();
    if (routeWatched_) return;
    if (Route* own = route()) {
        routeWatched_ = true;
        connect(own, &Route::completed, this, [this] { leave(); });
    }
}

void EKycStepThreeLiveness::layoutStage() {
    if (!close_) return;  // still being built
    const int w = stage_->width();
    const int h = stage_->height();
    preview_->setGeometry(0, 0, w, h);
    faceFrame_->setGeometry(0, 0, w, faceFrame_->heightForWidth(w));

    // Bottom panel: the countdown, a gap, then the record button centred with the switch in the middle
    // of the box to its right.
    const int countdownHeight = countdownText_->heightForWidth(w);
    const int rowHeight = kRecordSize + 16;
    const int panelTop = h - kBottomGap - (countdownHeight + 16 + rowHeight);
    countdownText_->setGeometry(0, panelTop, w, countdownHeight);
    const int rowTop = panelTop + countdownHeight + 16;
    recordButton_->move(w / 2 - kRecordSize / 2, rowTop);
    const int boxLeft = w / 2 + 40;
    const int boxWidth = w / 2 - 40;
    switch_->move(boxLeft + (boxWidth - 24) / 2, rowTop + (rowHeight - 24) / 2);

    // Top panel: the close button, then the message bubble with the avatar and the message.
    const int left = (w - kPanelWidth) / 2;
    close_->move(left, kTopPanelTop);
    const int bubbleTop = kTopPanelTop + kCloseRowHeight + 4;
    messageBackground_->setGeometry(left, bubbleTop, kPanelWidth, 105);
    avatar_->setGeometry(left + 8, bubbleTop + (90 - 78) / 2, 78, 78);
    const int textLeft = left + 8 + 78;
    const int textWidth = kPanelWidth - 8 - 78 - 8;
    const int textHeight = std::min(message_->heightForWidth(textWidth), 90);
    message_->setGeometry(textLeft + 4, bubbleTop + (90 - textHeight) / 2, textWidth - 4, textHeight);
    close_->raise();
}

void EKycStepThreeLiveness::refresh() {
    const auto& holder = context().read<Holder>();
    const int state = holder.saptureButtonState();
    recordButton_->setLoading(state == Holder::kProcessing);
    recordButton_->setUsable(state == Holder::kReady);
    if (message_->text() != holder.livenessMessage()) {
        message_->setText(holder.livenessMessage());
        layoutStage();
    }
    const QString countdown = QStringLiteral("00:0") + QString::number(countdown_);
    if (countdownText_->text() != countdown) countdownText_->setText(countdown);
    preview_->setController(isCameraInitialized_ ? controller_.get() : nullptr);
}

void EKycStepThreeLiveness::initWENDASDK() {
    const QSize screen = context().screenSize();
    sdkConfig_.screenSize = QSizeF(screen);
    sdkConfig_.maskView = {0, kMaskTop, double(screen.width()), screen.height() - kMaskVerticalMargins};
    sdkConfig_.validationStep = sdk::ValidationStep::CARDBACK;
    // The first camera of the list, whichever the page opens; a switch replaces it.
    if (hasCamera()) sdkConfig_.cameraDescription = cameras_.front();
    faceValidation_ = std::make_unique<sdk::FaceValidation>(
        sdkConfig_,
        [this](const std::vector<sdk::Detection>& detections, const sdk::UprightImage& image, bool isValid, const QString& name,
               const QString& message, double percent) {
            onFaceDetectionCallback(detections, image, isValid, name, message, percent);
        },
        [this](bool isValid, const QString& name, const QString& message) {
            onFaceLivenessCallback(isValid, name, message);
        },
        faceCheckModels());
    isSdkInitialized_ = true;
}

void EKycStepThreeLiveness::resetState() {
    QPointer<EKycStepThreeLiveness> self(this);
    AppFunc::setTimeout(
        [self] {
            if (self) self->applyReset();
        },
        scaled(300));
}

void EKycStepThreeLiveness::applyReset() {
    if (left_) return;
    guidanceStep_ = 0;
    if (hasCamera()) onNewCameraSelected(cameras_[std::size_t(selectedCameraIndex_)]);
    auto& holder = context().read<Holder>();
    holder.clearData();
    holder.setLivenessMessage(hasCamera() ? kPutYourFace : kNoCamera);
    holder.setSaptureButtonState(Holder::kNotReady);
    timer_.stop();
    countdown_ = kCountdownStart;
    refresh();
}

QCoro::Task<void> EKycStepThreeLiveness::onNewCameraSelected(CameraDescription description) {
    if (isSwitchingCamera_) co_return;
    isSwitchingCamera_ = true;
    QPointer<EKycStepThreeLiveness> self(this);
    // Cleared however the opening ends, so a failed camera does not block later ones.
    const ScopeExit done([self] {
        if (self) self->isSwitchingCamera_ = false;
    });
    if (controller_) {
        std::shared_ptr<CameraController> old = std::move(controller_);
        refresh();
        QCoro::Task<void> release = old->dispose();
        co_await std::move(release);
        if (!self) co_return;
    }
    // A page that is gone or covered holds no camera.
    if (left_ || !isTopPage()) co_return;
    std::shared_ptr<CameraController> controller;
    try {
        controller = AppConfig::instance().getCameraController(description);
    } catch (const CameraException& e) {
        Console::print(QStringLiteral("Camera Error ") + QString::fromUtf8(e.what()));
        co_return;
    }
    controller_ = controller;
    connect(controller.get(), &CameraController::valueChanged, this, &EKycStepThreeLiveness::refresh);
    try {
        QCoro::Task<void> opening = controller->initialize();
        co_await std::move(opening);
        if (!self) co_return;
        if (controller_ == controller) isCameraInitialized_ = true;
    } catch (const CameraException& e) {
        Console::print(QStringLiteral("Camera Error ") + QString::fromUtf8(e.what()));
    }
    if (!self || controller_ != controller) co_return;
    if (left_ || !isTopPage()) {
        // Covered while it was opening.
        isCameraInitialized_ = false;
        controller_.reset();
        refresh();
        controller->dispose();
        co_return;
    }
    refresh();
    if (!controller->value().isInitialized || controller->isDisposed()) co_return;
    try {
        controller->startImageStream([this](const CameraFrame& frame) {
            ++framesSeen_;
            if (faceValidation_) faceValidation_->runDetect(frame);
        });
    } catch (const CameraException& e) {
        Console::print(QStringLiteral("Camera Error ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> EKycStepThreeLiveness::disposeCamera() {
    isCameraInitialized_ = false;
    std::shared_ptr<CameraController> old = std::move(controller_);
    refresh();
    if (!old) co_return;
    QCoro::Task<void> release = old->dispose();
    co_await std::move(release);
}

void EKycStepThreeLiveness::onFaceLivenessCallback(bool, const QString& name, const QString&) {
    Console::print(QStringLiteral("onFaceLivenessCallback"));
    if (left_ || !isShownHere()) return;
    auto& holder = context().read<Holder>();
    const int state = holder.saptureButtonState();
    if (state != Holder::kNotReady && state != Holder::kReady) return;
    QString message;
    int buttonState = Holder::kNotReady;
    for (const VerdictLook& look : kVerdicts) {
        if (name == QLatin1String(look.name)) {
            message = QString::fromUtf8(look.message);
            buttonState = look.state;
            break;
        }
    }
    QPointer<Holder> target(&holder);
    buttonStateThrottler_.run([target, buttonState] {
        if (target) target->setSaptureButtonState(buttonState);
    });
    messageThrottler_.run([target, message] {
        if (target) target->setLivenessMessage(message);
    });
}

void EKycStepThreeLiveness::onFaceDetectionCallback(const std::vector<sdk::Detection>&, const sdk::UprightImage&, bool isValid,
                                                    const QString&, const QString&, double percent) {
    Console::print(QStringLiteral("onFaceDetectionCallback"));
    if (left_ || !isShownHere()) return;
    auto& holder = context().read<Holder>();
    if (holder.saptureButtonState() != Holder::kRecording) return;
    const QString message = guidanceMessage(guidanceStep_);
    if (isValid && guidanceStep_ < 3) {
        guidanceStep_ = nextGuidanceStep(percent);
        refresh();
    }
    QPointer<Holder> target(&holder);
    guidanceThrottler_.run([target, message] {
        if (target) target->setLivenessMessage(message);
    });
}

QCoro::Task<void> EKycStepThreeLiveness::startVideoRecording() {
    auto& holder = context().read<Holder>();
    if (holder.saptureButtonState() != Holder::kReady || isStartingRecording_ || left_) co_return;
    if (!controller_ || !controller_->value().isInitialized || controller_->isDisposed()) {
        ToastHelper::showError(kNoCamera);
        co_return;
    }
    if (controller_->value().isRecordingVideo) co_return;
    isStartingRecording_ = true;
    QPointer<EKycStepThreeLiveness> self(this);
    const ScopeExit done([self] {
        if (self) self->isStartingRecording_ = false;
    });
    std::shared_ptr<CameraController> controller = controller_;
    const BuildContext own = context();
    try {
        QCoro::Task<void> preparing = whileShown(own, [&] { return controller->prepareForVideoRecording(); });
        co_await std::move(preparing);
        QCoro::Task<void> starting = whileShown(own, [&] { return controller->startVideoRecording(); });
        co_await std::move(starting);
    } catch (const CameraException& e) {
        Console::print(QString::fromUtf8(e.what()));
        ToastHelper::showError(kRecordingFailed);
        co_return;
    }
    if (!self || left_) co_return;
    if (controller_ != controller) {
        // The camera went while the recording started (switched, or the app paused): that film is gone.
        ToastHelper::showError(kRecordingFailed);
        co_return;
    }
    if (failedAttempts_ == 0) {
        EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_VIDEO_START"));
        EventHelper::registerEventOnly(QStringLiteral("reg_ekyc_liveness_start"));
    } else {
        EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_VIDEO_RETRY"));
    }
    holder.setSaptureButtonState(Holder::kRecording);
    startTimer();
}

void EKycStepThreeLiveness::startTimer() {
    guidanceStep_ = -1;
    // Every recording counts down from the start, also one made after coming back to the page.
    countdown_ = kCountdownStart;
    refresh();
    timer_.start(scaled(1000));
}

void EKycStepThreeLiveness::onTick() {
    if (countdown_ != 0) {
        --countdown_;
        refresh();
        return;
    }
    // Cancelled before anything is awaited: the stop and the upload run once per recording.
    timer_.stop();
    finishRecording();
}

QCoro::Task<void> EKycStepThreeLiveness::finishRecording() {
    QPointer<EKycStepThreeLiveness> self(this);
    QString file;
    // The video never outlives its upload, whatever the upload's outcome.
    const ScopeExit removeVideo([&file] {
        if (!file.isEmpty()) QFile::remove(file);
    });
    std::shared_ptr<CameraController> controller = controller_;
    if (controller) {
        try {
            QCoro::Task<QString> stopping = controller->stopVideoRecording();
            file = co_await std::move(stopping);
        } catch (const std::exception& e) {
            Console::print(QString::fromUtf8(e.what()));
        }
    }
    if (!self || left_) co_return;
    auto& holder = context().read<Holder>();
    if (file.isEmpty() || !QFile::exists(file)) {
        // Nothing was filmed: back to "not ready" behind the retry dialog.
        holder.setSaptureButtonState(Holder::kNotReady);
        QCoro::Task<void> failing = handleVideoError(kDefaultVideoError);
        co_await std::move(failing);
        co_return;
    }
    holder.setLivenessMessage(QStringLiteral("Đang xử lý video"));
    holder.setSaptureButtonState(Holder::kProcessing);

    const BuildContext own = context();
    std::optional<ApiResponse> response;
    try {
        QCoro::Task<ApiResponse> upload = whileShown(own, [&] { return ApiHelper().uploadVideo(file); });
        ApiResponse answer = co_await std::move(upload);
        response = std::move(answer);
    } catch (const std::exception& e) {
        Console::print(QString::fromUtf8(e.what()));
    }
    QFile::remove(file);
    file.clear();
    if (!self || left_) co_return;

    std::optional<CaptureLivenessResponseModel> answer;
    if (response) {
        try {
            answer = CaptureLivenessResponseModel::fromJson(decodeJsonObject(response->bodyBytes));
        } catch (const std::exception& e) {
            Console::print(QString::fromUtf8(e.what()));
        }
    }
    if (answer && answer->status == QLatin1String("SUCCESS")) {
        EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_VIDEO"));
        holder.setSaptureButtonState(Holder::kReady);
        holder.setLivenessMessage(QStringLiteral("Thành công"));
        QCoro::Task<void> releasing = disposeCamera();
        co_await std::move(releasing);
        if (!self || left_ || !isShownHere()) co_return;
        openPersonalDetails();
        co_return;
    }
    // A refusal, an answer that is not a JSON object, or no answer at all: one more failed attempt.
    ++failedAttempts_;
    if (failedAttempts_ == 3) showLivenessErrorDialog();
    QString message = kDefaultVideoError;
    if (answer && !answer->message.isEmpty()) message = answer->message;
    QCoro::Task<void> failing = handleVideoError(message);
    co_await std::move(failing);
}

QCoro::Task<void> EKycStepThreeLiveness::handleVideoError(QString message) {
    QPointer<EKycStepThreeLiveness> self(this);
    QCoro::Task<void> releasing = disposeCamera();
    co_await std::move(releasing);
    if (!self || left_ || !isShownHere()) co_return;
    const BuildContext own = context();
    std::vector<EKycAlertDialog::Action> actions;
    actions.push_back({QStringLiteral("Thử lại"), [self] {
                           if (self && !self->left_) self->resetState();
                       }});
    actions.push_back({QStringLiteral("Bỏ qua"), [self, own] {
                           // The dialog has closed itself; the second pop takes what lies under it.
                           if (self) popTopRoute(own.navigator());
                       }});
    EKycAlertDialog::open(own, new EKycAlertDialog(QStringLiteral("alert_dialog_liveness_retry"),
                                                   QStringLiteral("Thông báo"), dialogParagraph(message),
                                                   std::move(actions)));
}

void EKycStepThreeLiveness::showLivenessErrorDialog() {
    const BuildContext own = context();
    std::vector<EKycAlertDialog::Action> actions;
    actions.push_back({QStringLiteral("Đóng"), [own] {
                           // Down to the first page of the module.
                           Navigator& navigator = own.navigator();
                           while (navigator.canPop()) navigator.pop();
                       }});
    EKycAlertDialog::open(
        own, new EKycAlertDialog(QStringLiteral("alert_dialog_liveness"), QStringLiteral("Thông báo"),
                                 dialogParagraph(QStringLiteral(
                                     "Quý khách đã thử quá số lần cho phép, quý khách vui lòng thử lại hoặc đến quầy "
                                     "giao dịch/chi nhánh gần nhất để đăng ký tài khoản.")),
                                 std::move(actions)));
}

void EKycStepThreeLiveness::openPersonalDetails() {
    const BuildContext own = context();
    Route* details = own.navigator().push(createStepScreen(own, {StepScreen::stepFourPointOne, {}}));
    connect(details, &Route::completed, this, [this] { reopenCameraWhenOnTop(); });
}

void EKycStepThreeLiveness::reopenCameraWhenOnTop() {
    if (left_ || !hasCamera()) return;
    if (isTopPage()) {
        onNewCameraSelected(cameras_[std::size_t(selectedCameraIndex_)]);
        return;
    }
    // Another page took the place of the one above (the personal details' back action opens a new video
    // page): the camera waits until this page is on top again.
    if (reopenWatch_) return;
    reopenWatch_ = connect(&context().navigator(), &Navigator::routesChanged, this, [this] {
        if (left_ || !isTopPage()) return;
        disconnect(reopenWatch_);
        reopenWatch_ = {};
        onNewCameraSelected(cameras_[std::size_t(selectedCameraIndex_)]);
    });
}

void EKycStepThreeLiveness::switchCamera() {
    // One camera has nothing to switch to.
    if (cameras_.size() < 2 || left_) return;
    isCameraInitialized_ = false;
    refresh();
    selectedCameraIndex_ = selectedCameraIndex_ == 0 ? 1 : 0;
    const CameraDescription camera = cameras_[std::size_t(selectedCameraIndex_)];
    onNewCameraSelected(camera);
    if (faceValidation_) faceValidation_->changeCamera(camera);
}

QCoro::Task<void> EKycStepThreeLiveness::onClose() {
    QPointer<EKycStepThreeLiveness> self(this);
    QCoro::Task<void> releasing = disposeCamera();
    co_await std::move(releasing);
    if (!self || left_) co_return;
    // This page makes way for a new instruction page.
    const BuildContext root = AppConfig::instance().getBuildContext();
    Navigator& navigator = root.navigator();
    Route* own = route();
    navigator.push(new EKycStepThreeLivenessInstruction(root));
    if (own) navigator.removeRoute(own);
}

void EKycStepThreeLiveness::didChangeAppLifecycleState(Qt::ApplicationState state) {
    // A page covered by later pages holds no camera and leaves the life cycle to the top one.
    if (left_ || !isTopPage()) return;
    if (!controller_ || !controller_->value().isInitialized) return;
    if (state == Qt::ApplicationInactive) {
        // Released; the page keeps the controller to reopen its camera.
        controller_->dispose();
    } else if (state == Qt::ApplicationActive) {
        const CameraDescription camera = controller_->description();
        onNewCameraSelected(camera);
    }
}

bool EKycStepThreeLiveness::isShownHere() const { return route() != nullptr; }

bool EKycStepThreeLiveness::isTopPage() const {
    if (!isShownHere()) return false;
    const auto& routes = context().navigator().routes();
    for (auto it = routes.rbegin(); it != routes.rend(); ++it)
        if ((*it)->options().kind == RouteKind::page && !isToast(*it)) return (*it)->content() == this;
    return false;
}

void EKycStepThreeLiveness::leave() {
    if (left_) return;
    left_ = true;
    timer_.stop();
    messageThrottler_.dispose();
    buttonStateThrottler_.dispose();
    guidanceThrottler_.dispose();
    if (reopenWatch_) disconnect(reopenWatch_);
    // The workers stop here; replies still queued for them are dropped with them.
    faceValidation_.reset();
    isCameraInitialized_ = false;
    if (controller_) {
        std::shared_ptr<CameraController> old = std::move(controller_);
        old->dispose();
    }
}

}  // namespace ekyc
