#include "step_three/LivenessFlow.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <optional>

#include "apis/ApiHelper.h"
#include "apis/models/JsonFields.h"
#include "apis/models/response/CaptureLivenessResponseModel.h"
#include "app/StepRouter.h"
#include "helpers/EventHelper.h"
#include "helpers/ToastHelper.h"
#include "helpers/app_config.h"
#include "helpers/app_func.h"
#include "platform/Console.h"
#include "platform/Navigator.h"
#include "platform/ScreenCall.h"
#include "components/EKycAlertDialog.h"
#include "components/EKycPage.h"
#include "step_one/EKycStepOneNotifier.h"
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

}  // namespace

void LivenessFlow::setTimeDivisorForTesting(int divisor) { timeDivisor = std::max(1, divisor); }

int LivenessFlow::scaled(int milliseconds) { return milliseconds / timeDivisor; }

LivenessFlow::LivenessFlow(EKycPage* page)
    : QObject(page), page_(page), context_(page->context()), messageThrottler_(scaled(1000)),
      buttonStateThrottler_(scaled(300)), guidanceThrottler_(scaled(1000)) {
    cameras_ = context_.read<EKycStepOneNotifier>().cameras();
    // The second camera (the front one on a phone) when there is one.
    selectedCameraIndex_ = cameras_.size() >= 2 ? 1 : 0;
    camera_ = new ScreenCamera(
        [this] { return !left_ && isTopPage(); },
        ScreenCamera::SourcedFrameListener([this](const CameraFrame& frame, const CameraDescription& source) {
            ++framesSeen_;
            if (!faceValidation_) return;
            // The face check turns and mirrors each frame by the sensor and lens of the camera that filmed
            // it, whatever camera was asked for since.
            if (sdkConfig_.cameraDescription != source) faceValidation_->changeCamera(source);
            faceValidation_->runDetect(frame);
        }),
        this);
    connect(camera_, &ScreenCamera::changed, this, &LivenessFlow::changed);
    timer_.setInterval(scaled(1000));
    connect(&timer_, &QTimer::timeout, this, &LivenessFlow::onTick);
}

LivenessFlow::~LivenessFlow() { leave(); }

void LivenessFlow::start(QSize screen) {
    sdkConfig_.screenSize = QSizeF(screen);
    sdkConfig_.maskView = {0, kMaskTop, double(screen.width()), screen.height() - kMaskVerticalMargins};
    sdkConfig_.validationStep = sdk::ValidationStep::CARDBACK;
    // The camera that films: the face check turns and mirrors its frames by this camera's sensor and lens.
    if (hasCamera()) sdkConfig_.cameraDescription = cameras_[std::size_t(selectedCameraIndex_)];
    faceValidation_ = std::make_unique<sdk::FaceValidation>(
        sdkConfig_,
        [this](const std::vector<sdk::Detection>& detections, const sdk::UprightImage& image, bool isValid,
               const QString& name, const QString& message, double percent) {
            onFaceDetectionCallback(detections, image, isValid, name, message, percent);
        },
        [this](bool isValid, const QString& name, const QString& message) {
            onFaceLivenessCallback(isValid, name, message);
        },
        faceCheckModels());
    QPointer<LivenessFlow> self(this);
    AppFunc::setTimeout(
        [self] {
            if (self) self->resetState();
        },
        scaled(300));
}

Route* LivenessFlow::pageRoute() const { return context_.navigator().routeOf(page_); }

bool LivenessFlow::isTopPage() const { return context_.navigator().isTopPage(page_); }

void LivenessFlow::resetState() {
    QPointer<LivenessFlow> self(this);
    AppFunc::setTimeout(
        [self] {
            if (self) self->applyReset();
        },
        scaled(300));
}

void LivenessFlow::applyReset() {
    if (left_) return;
    guidanceStep_ = 0;
    openSelectedCamera();
    auto& holder = context_.read<Holder>();
    holder.clearData();
    holder.setLivenessMessage(hasCamera() ? kPutYourFace : kNoCamera);
    holder.setSaptureButtonState(Holder::kNotReady);
    timer_.stop();
    countdown_ = kCountdownStart;
    emit changed();
}

void LivenessFlow::openSelectedCamera() {
    if (hasCamera()) camera_->open(cameras_[std::size_t(selectedCameraIndex_)]);
}

void LivenessFlow::onFaceLivenessCallback(bool, const QString& name, const QString&) {
    Console::print(QStringLiteral("onFaceLivenessCallback"));
    if (left_ || !pageRoute()) return;
    auto& holder = context_.read<Holder>();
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

void LivenessFlow::onFaceDetectionCallback(const std::vector<sdk::Detection>&, const sdk::UprightImage&, bool isValid,
                                           const QString&, const QString&, double percent) {
    Console::print(QStringLiteral("onFaceDetectionCallback"));
    if (left_ || !pageRoute()) return;
    auto& holder = context_.read<Holder>();
    if (holder.saptureButtonState() != Holder::kRecording) return;
    const QString message = guidanceMessage(guidanceStep_);
    if (isValid && guidanceStep_ < 3) {
        guidanceStep_ = nextGuidanceStep(percent);
        emit changed();
    }
    QPointer<Holder> target(&holder);
    guidanceThrottler_.run([target, message] {
        if (target) target->setLivenessMessage(message);
    });
}

QCoro::Task<void> LivenessFlow::startVideoRecording() {
    auto& holder = context_.read<Holder>();
    if (holder.saptureButtonState() != Holder::kReady || isStartingRecording_ || left_) co_return;
    const std::shared_ptr<CameraController> controller = camera_->sharedController();
    if (!controller || !controller->value().isInitialized || controller->isDisposed()) {
        ToastHelper::showError(kNoCamera);
        co_return;
    }
    if (controller->value().isRecordingVideo) co_return;
    isStartingRecording_ = true;
    emit changed();
    QPointer<LivenessFlow> self(this);
    const ScopeExit done([self] {
        if (!self) return;
        self->isStartingRecording_ = false;
        emit self->changed();
    });
    const BuildContext own = context_;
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
    if (camera_->sharedController() != controller) {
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

void LivenessFlow::startTimer() {
    guidanceStep_ = -1;
    // Every recording counts down from the start, also one made after coming back to the page.
    countdown_ = kCountdownStart;
    emit changed();
    timer_.start(scaled(1000));
}

void LivenessFlow::onTick() {
    if (countdown_ != 0) {
        --countdown_;
        emit changed();
        return;
    }
    // Cancelled before anything is awaited: the stop and the upload run once per recording.
    timer_.stop();
    finishRecording();
}

QCoro::Task<void> LivenessFlow::finishRecording() {
    QPointer<LivenessFlow> self(this);
    QString file;
    // The video never outlives its upload, whatever the upload's outcome.
    const ScopeExit removeVideo([&file] {
        if (!file.isEmpty()) QFile::remove(file);
    });
    const std::shared_ptr<CameraController> controller = camera_->sharedController();
    if (controller) {
        try {
            QCoro::Task<QString> stopping = controller->stopVideoRecording();
            file = co_await std::move(stopping);
        } catch (const std::exception& e) {
            Console::print(QString::fromUtf8(e.what()));
        }
    }
    if (!self || left_) co_return;
    auto& holder = context_.read<Holder>();
    if (file.isEmpty() || !QFile::exists(file)) {
        // Nothing was filmed: back to "not ready" behind the retry dialog.
        holder.setSaptureButtonState(Holder::kNotReady);
        QCoro::Task<void> failing = handleVideoError(kDefaultVideoError);
        co_await std::move(failing);
        co_return;
    }
    holder.setLivenessMessage(QStringLiteral("Đang xử lý video"));
    holder.setSaptureButtonState(Holder::kProcessing);

    const BuildContext own = context_;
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
    // Only an answer the back end gave with 200 can pass the video, whatever its body says.
    if (response && response->statusCode == 200 && answer && answer->status == QLatin1String("SUCCESS")) {
        EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_VIDEO"));
        holder.setSaptureButtonState(Holder::kReady);
        holder.setLivenessMessage(QStringLiteral("Thành công"));
        QCoro::Task<void> releasing = camera_->release();
        co_await std::move(releasing);
        if (!self || left_ || !pageRoute()) co_return;
        openPersonalDetails();
        co_return;
    }
    // A refusal, another status, an answer that is not a JSON object, or no answer at all: one more
    // failed attempt.
    ++failedAttempts_;
    if (failedAttempts_ == 3) showLivenessErrorDialog();
    QString message = kDefaultVideoError;
    if (answer && !answer->message.isEmpty()) message = answer->message;
    QCoro::Task<void> failing = handleVideoError(message);
    co_await std::move(failing);
}

QCoro::Task<void> LivenessFlow::handleVideoError(QString message) {
    QPointer<LivenessFlow> self(this);
    QCoro::Task<void> releasing = camera_->release();
    co_await std::move(releasing);
    if (!self || left_ || !pageRoute()) co_return;
    const BuildContext own = context_;
    // Whether one of the dialog's actions closed it. An action runs right after the dialog's route
    // completes; a close without one (a tap outside, the back action) is seen once that has had its turn.
    const auto acted = std::make_shared<bool>(false);
    std::vector<EKycAlertDialog::Action> actions;
    actions.push_back({QStringLiteral("Thử lại"), [self, acted] {
                           *acted = true;
                           if (self && !self->left_) self->resetState();
                       }});
    actions.push_back({QStringLiteral("Bỏ qua"), [self, acted] {
                           *acted = true;
                           if (self) self->leavePage();
                       }});
    Route* dialog = EKycAlertDialog::open(
        own, new EKycAlertDialog(QStringLiteral("alert_dialog_liveness_retry"), QStringLiteral("Thông báo"),
                                 dialogParagraph(message), std::move(actions)));
    // Closed without an action: the page must not stay without its camera, so it starts over as "Thử lại" does.
    connect(
        dialog, &Route::completed, this,
        [self, acted] {
            if (self && !*acted && !self->left_) self->resetState();
        },
        Qt::QueuedConnection);
}

void LivenessFlow::leavePage() {
    if (left_) return;
    if (Route* own = pageRoute()) context_.navigator().removeRoute(own);
}

void LivenessFlow::showLivenessErrorDialog() {
    const BuildContext own = context_;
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

void LivenessFlow::openPersonalDetails() {
    const BuildContext own = context_;
    Route* details = own.navigator().push(createStepScreen(own, {StepScreen::stepFourPointOne, {}}));
    // At once, so the uncovered page is never drawn with the last visit's verdict.
    connect(details, &Route::completed, this, [this] {
        if (!left_ && isTopPage()) startAfresh();
    });
    // Queued: the page above also closes when the whole window goes, and then this flow goes with it.
    connect(details, &Route::completed, this, &LivenessFlow::reopenCameraWhenOnTop, Qt::QueuedConnection);
}

void LivenessFlow::reopenCameraWhenOnTop() {
    if (left_) return;
    if (isTopPage()) {
        openSelectedCamera();
        return;
    }
    // Another page took the place of the one above (the personal details' back action opens a new video
    // page): the page starts afresh with its camera once it is on top again.
    if (reopenWatch_) return;
    reopenWatch_ = connect(&context_.navigator(), &Navigator::routesChanged, this, [this] {
        if (left_ || !isTopPage()) return;
        disconnect(reopenWatch_);
        reopenWatch_ = {};
        startAfresh();
        openSelectedCamera();
    });
}

void LivenessFlow::startAfresh() {
    // Verdicts still on their way are of the last visit's frames.
    if (faceValidation_) faceValidation_->discardPendingVerdicts();
    messageThrottler_.dispose();
    buttonStateThrottler_.dispose();
    guidanceThrottler_.dispose();
    timer_.stop();
    guidanceStep_ = 0;
    countdown_ = kCountdownStart;
    failedAttempts_ = 0;
    // No message and a greyed record button until this visit's first verdict.
    context_.read<Holder>().clearData();
    emit changed();
}

bool LivenessFlow::isRecording() const {
    if (isStartingRecording_) return true;
    const int state = context_.read<Holder>().saptureButtonState();
    return state == Holder::kRecording || state == Holder::kProcessing;
}

bool LivenessFlow::canSwitchCamera() const {
    // One camera has nothing to switch to; a camera still opening is not interrupted, nor is a recording,
    // whose film would be lost.
    return cameras_.size() >= 2 && !left_ && !camera_->isOpening() && !isRecording();
}

void LivenessFlow::switchCamera() {
    if (!canSwitchCamera()) return;
    camera_->hidePicture();
    selectedCameraIndex_ = selectedCameraIndex_ == 0 ? 1 : 0;
    // The face check follows once the new camera's frames arrive.
    camera_->open(cameras_[std::size_t(selectedCameraIndex_)]);
}

QCoro::Task<void> LivenessFlow::onClose() {
    QPointer<LivenessFlow> self(this);
    QCoro::Task<void> releasing = camera_->release();
    co_await std::move(releasing);
    if (!self || left_) co_return;
    // The video page makes way for the instruction page: the one that opened it, else a new one in its
    // place. Either way one instruction page stays.
    const BuildContext root = AppConfig::instance().getBuildContext();
    Navigator& navigator = root.navigator();
    Route* own = pageRoute();
    if (!own) co_return;
    if (!qobject_cast<EKycStepThreeLivenessInstruction*>(navigator.contentBelow(own))) navigator.push(new EKycStepThreeLivenessInstruction(root));
    navigator.removeRoute(own);
}

void LivenessFlow::didChangeAppLifecycleState(Qt::ApplicationState state) {
    // A page covered by later pages holds no camera and leaves the life cycle to the top one.
    if (left_ || !isTopPage()) return;
    CameraController* controller = camera_->controller();
    if (!controller || !controller->value().isInitialized) return;
    if (state == Qt::ApplicationInactive) {
        // Released; the flow keeps the controller to reopen its camera.
        camera_->pause();
    } else if (state == Qt::ApplicationActive) {
        const CameraDescription camera = controller->description();
        camera_->open(camera);
    }
}

void LivenessFlow::leave() {
    if (left_) return;
    left_ = true;
    timer_.stop();
    messageThrottler_.dispose();
    buttonStateThrottler_.dispose();
    guidanceThrottler_.dispose();
    if (reopenWatch_) disconnect(reopenWatch_);
    // The workers stop here; replies still queued for them are dropped with them.
    faceValidation_.reset();
    camera_->release();
}

}  // namespace ekyc
