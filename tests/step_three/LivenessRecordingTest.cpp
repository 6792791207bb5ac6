// A camera whose recorder fails: the page never stays in "recording", and nothing is uploaded.
#include "LivenessFixture.h"
#include "helpers/ToastHelper.h"
#include "platform/virtual_camera/VirtualCameraService.h"

namespace ekyc::test {
namespace {

using Holder = EKycStepThreeLivenessNotifier;

struct RecorderFaults {
    bool failStart = false;
    bool failStop = false;
};

// Films like a virtual camera, but its recordings fail to start or to stop as told. A recording that
// cannot stop writes nothing, so its failure comes as soon as the page stops it, however slowly this
// machine would have encoded a film.
class FlakyRecorderController : public PassThroughController {
public:
    FlakyRecorderController(std::shared_ptr<CameraController> inner, std::shared_ptr<const RecorderFaults> faults)
        : PassThroughController(std::move(inner)), faults_(std::move(faults)) {}

protected:
    QCoro::Task<void> beginRecording(QString path) override {
        if (faults_->failStart) throw CameraException(QStringLiteral("videoRecordingFailed"), QStringLiteral("no encoder"));
        if (faults_->failStop) co_return;
        QCoro::Task<void> starting = PassThroughController::beginRecording(path);
        co_await std::move(starting);
    }
    QCoro::Task<QString> endRecording() override {
        if (faults_->failStop)
            throw CameraException(QStringLiteral("videoRecordingFailed"), QStringLiteral("the recorder cannot stop"));
        QCoro::Task<QString> stopping = PassThroughController::endRecording();
        QString path = co_await std::move(stopping);
        co_return path;
    }

private:
    // Shared: a controller may finish releasing its camera after the test that made it.
    std::shared_ptr<const RecorderFaults> faults_;
};

class FlakyRecorderService : public CameraService {
public:
    explicit FlakyRecorderService(std::shared_ptr<const RecorderFaults> faults)
        : faults_(std::move(faults)), inner_(std::make_shared<VirtualScene>(faceSamples()), options()) {}

    QCoro::Task<std::vector<CameraDescription>> availableCameras() override { return inner_.availableCameras(); }
    std::shared_ptr<CameraController> createController(const CameraDescription& camera, ResolutionPreset preset,
                                                       bool enableAudio) override {
        return std::make_shared<FlakyRecorderController>(inner_.createController(camera, preset, enableAudio), faults_);
    }

private:
    static VirtualCameraOptions options() {
        VirtualCameraOptions o;
        o.format = sdk::ImageFormatGroup::yuv420;
        return o;
    }
    std::shared_ptr<const RecorderFaults> faults_;
    VirtualCameraService inner_;
};

class LivenessRecording : public LivenessFixture {
protected:
    // Opens the video page filmed through a recorder with `faults`, waits until it is ready and
    // presses the record button; null when the page never got ready.
    EKycStepThreeLiveness* recordThrough(RecorderFaults wanted) {
        *faults = wanted;
        service_ = std::make_unique<FlakyRecorderService>(faults);
        startLivenessWith(*service_);
        EKycStepThreeLiveness* shown = openVideoPage();
        if (!shown || !waitForState(Holder::kReady, kReadyMessage)) return nullptr;
        record();
        return shown;
    }

    std::shared_ptr<RecorderFaults> faults = std::make_shared<RecorderFaults>();

private:
    std::unique_ptr<FlakyRecorderService> service_;
};

}  // namespace

TEST_F(LivenessRecording, ARecordingThatCannotStartSaysSoAndThePageStaysReady) {
    EKycStepThreeLiveness* shown = recordThrough({.failStart = true});
    ASSERT_TRUE(shown);
    ASSERT_TRUE(waitUntil([&] {
        return std::find(toasts.begin(), toasts.end(), Toast{EKycStepThreeLiveness::kRecordingFailed, true}) !=
               toasts.end();
    }));
    EXPECT_EQ(liveness().saptureButtonState(), Holder::kReady);
    EXPECT_FALSE(shown->isCountingDown());
    EXPECT_FALSE(eventNames().contains(QStringLiteral("REGISTER_eKYC_VIDEO_START"))) << "no recording, no event";

    // Once the camera records again, the same button starts a recording.
    faults->failStart = false;
    waitUntil([] { return !ToastHelper::isShowing(); });
    record();
    EXPECT_TRUE(waitUntil([&] { return liveness().saptureButtonState() == Holder::kRecording; }));
}

TEST_F(LivenessRecording, ARecordingThatCannotStopReturnsToNotReadyBehindTheRetryDialog) {
    EKycStepThreeLiveness* shown = recordThrough({.failStop = true});
    ASSERT_TRUE(shown);
    ASSERT_TRUE(waitUntil([&] { return dialog(QStringLiteral("alert_dialog_liveness_retry")) != nullptr; },
                          std::chrono::seconds(10)));
    EXPECT_TRUE(dialogText(QStringLiteral("alert_dialog_liveness_retry"))
                    .contains(EKycStepThreeLiveness::kDefaultVideoError));
    EXPECT_EQ(liveness().saptureButtonState(), Holder::kNotReady);
    EXPECT_FALSE(shown->isCountingDown());
    EXPECT_EQ(shown->controller(), nullptr);
    EXPECT_EQ(shown->failedAttempts(), 0) << "nothing was uploaded";
    EXPECT_TRUE(livenessUploads().empty());
    EXPECT_TRUE(leftoverVideos().isEmpty());
}

}  // namespace ekyc::test
