#pragma once
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>
#include <qcoro/qcorotask.h>

#include "ekyc_sdk/ai_service/face_validation.h"
#include "ekyc_sdk/utils/sdk_config.h"
#include "helpers/Throttler.h"
#include "platform/BuildContext.h"
#include "platform/CameraService.h"
#include "step_three/ScreenCamera.h"

namespace ekyc {

class EKycPage;
class Route;

// The recording and guidance state machine of the liveness video page, without its widgets. Every camera
// frame goes to the face check; its verdicts drive the record button and the message line
// (EKycStepThreeLivenessNotifier). A recording films about eight seconds while the message guides the head
// (centre, left, right, still); the video is uploaded and a 200 "SUCCESS" opens the personal details,
// anything else the retry dialog (the third failure also the over-limit notice). However the retry dialog
// closes, the page is left alive: "Bỏ qua" leaves the page, anything else resets it to "not ready" with its
// camera.
//
// Only while its page is on top of the navigator does it hold a camera. Once the page's route is gone it
// stops its face check, its camera and its countdown, and drops verdicts and answers that arrive later.
// Uncovered again by the personal details, the page starts afresh and keeps only its camera.
class LivenessFlow : public QObject {
    Q_OBJECT
public:
    // `page` is the video page the flow runs; the flow goes with it. The flow acts with the page's own
    // build context, so what it awaits lives as long as the page's route, whoever opened the page.
    explicit LivenessFlow(EKycPage* page);
    ~LivenessFlow() override;

    static inline const QString kNoCamera = QStringLiteral("Lỗi, không tìm thấy camera");
    static inline const QString kRecordingFailed = QStringLiteral("Lỗi, không quay được video");
    static inline const QString kDefaultVideoError = QStringLiteral("Không nhận diện được khuôn mặt, vui lòng thử lại");
    static inline const QString kPutYourFace = QStringLiteral("Vui lòng đưa mặt vào khung hình");
    static constexpr int kCountdownStart = 7;

    // Every timer of the flow (the resets, the countdown, the three throttles) runs `divisor` times
    // faster; 0 or 1 restores real time. Tests only.
    static void setTimeDivisorForTesting(int divisor);

    // Makes the face check for a screen of `screen` logical pixels and schedules the first reset.
    void start(QSize screen);

    // The capture library's verdicts.
    void onFaceLivenessCallback(bool isValid, const QString& name, const QString& message);
    void onFaceDetectionCallback(const std::vector<sdk::Detection>& detections, const sdk::UprightImage& image,
                                 bool isValid, const QString& name, const QString& message, double percent);

    QCoro::Task<void> startVideoRecording();
    // A recording is starting, filming or being uploaded.
    bool isRecording() const;
    // Whether the switch button acts now.
    bool canSwitchCamera() const;
    void switchCamera();
    QCoro::Task<void> onClose();
    void didChangeAppLifecycleState(Qt::ApplicationState state);
    // The page's route is gone: the face check, the camera and the countdown stop.
    void leave();

    const ScreenCamera& camera() const { return *camera_; }
    bool hasCamera() const { return !cameras_.empty(); }
    int selectedCameraIndex() const { return selectedCameraIndex_; }
    int failedAttempts() const { return failedAttempts_; }
    int guidanceStep() const { return guidanceStep_; }
    int countdown() const { return countdown_; }
    bool isCountingDown() const { return timer_.isActive(); }
    const sdk::SdkConfig& sdkConfig() const { return sdkConfig_; }
    sdk::FaceValidation* faceValidation() const { return faceValidation_.get(); }
    long framesSeen() const { return framesSeen_; }

signals:
    // The camera, the countdown or the guidance changed: the page redraws.
    void changed();

private:
    static int scaled(int milliseconds);

    Route* pageRoute() const;
    // Whether the page's route is open and no other page stands above it (dialogs and toasts do not count).
    bool isTopPage() const;
    // Back to "not ready" with a freshly opened camera, after a short wait.
    void resetState();
    void applyReset();
    void openSelectedCamera();
    void startTimer();
    void onTick();
    // Stops the recording, uploads the video and shows the outcome.
    QCoro::Task<void> finishRecording();
    QCoro::Task<void> handleVideoError(QString message);
    void showLivenessErrorDialog();
    // The personal-details page above the video page; the camera comes back when the page is on top again.
    void openPersonalDetails();
    void reopenCameraWhenOnTop();
    // The page uncovered again shows what a newly opened one shows, and keeps only its camera.
    void startAfresh();
    // "Bỏ qua": the video page goes, uncovering the page below it.
    void leavePage();

    const EKycPage* page_;
    BuildContext context_;
    std::vector<CameraDescription> cameras_;
    ScreenCamera* camera_ = nullptr;
    int failedAttempts_ = 0;
    int selectedCameraIndex_ = 0;
    bool isStartingRecording_ = false;
    sdk::SdkConfig sdkConfig_;
    std::unique_ptr<sdk::FaceValidation> faceValidation_;
    Throttler messageThrottler_;
    Throttler buttonStateThrottler_;
    Throttler guidanceThrottler_;
    int guidanceStep_ = 0;
    QTimer timer_;
    int countdown_ = kCountdownStart;
    bool left_ = false;
    long framesSeen_ = 0;
    QMetaObject::Connection reopenWatch_;
};

}  // namespace ekyc
