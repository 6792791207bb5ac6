#pragma once
#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>
#include <qcoro/qcorotask.h>

#include "ekyc_sdk/ai_service/face_validation.h"
#include "ekyc_sdk/utils/sdk_config.h"
#include "helpers/Throttler.h"
#include "platform/CameraService.h"
#include "step_one/EKycPage.h"

namespace ekyc {

class AssetImage;
class CameraPreview;
class EKycText;
class EKycStepThreeLivenessNotifier;
class Route;
class ShutterButton;

// The liveness video page. Every camera frame goes to the face check; its verdicts drive the message
// line and the record button (EKycStepThreeLivenessNotifier). The record button films about eight
// seconds while the message guides the head (centre, left, right, still); the video is uploaded and
// "SUCCESS" opens the personal details, anything else the retry dialog (the third failure also the
// over-limit notice).
//
// Only the page on top of the navigator holds a camera. Once its route is gone the page stops its face
// check, its camera and its countdown, and drops verdicts and answers that arrive later.
class EKycStepThreeLiveness : public EKycPage {
    Q_OBJECT
public:
    explicit EKycStepThreeLiveness(BuildContext context);
    ~EKycStepThreeLiveness() override;

    static inline const QString kNoCamera = QStringLiteral("Lỗi, không tìm thấy camera");
    static inline const QString kRecordingFailed = QStringLiteral("Lỗi, không quay được video");
    static inline const QString kDefaultVideoError = QStringLiteral("Không nhận diện được khuôn mặt, vui lòng thử lại");
    static inline const QString kPutYourFace = QStringLiteral("Vui lòng đưa mặt vào khung hình");
    static constexpr int kCountdownStart = 7;

    // Every timer of the page (the resets, the countdown, the three throttles) runs `divisor` times
    // faster; 0 or 1 restores real time. Tests only.
    static void setTimeDivisorForTesting(int divisor);

    // The capture library's verdicts.
    void onFaceLivenessCallback(bool isValid, const QString& name, const QString& message);
    void onFaceDetectionCallback(const std::vector<sdk::Detection>& detections, const sdk::UprightImage& image, bool isValid,
                                 const QString& name, const QString& message, double percent);

    QCoro::Task<void> startVideoRecording();
    void switchCamera();
    QCoro::Task<void> onClose();
    void didChangeAppLifecycleState(Qt::ApplicationState state);

    CameraController* controller() const { return controller_.get(); }
    bool isCameraInitialized() const { return isCameraInitialized_; }
    bool isSwitchingCamera() const { return isSwitchingCamera_; }
    int selectedCameraIndex() const { return selectedCameraIndex_; }
    int failedAttempts() const { return failedAttempts_; }
    int guidanceStep() const { return guidanceStep_; }
    int countdown() const { return countdown_; }
    bool isCountingDown() const { return timer_.isActive(); }
    const sdk::SdkConfig& sdkConfig() const { return sdkConfig_; }
    sdk::FaceValidation* faceValidation() const { return faceValidation_.get(); }
    // Frames handed to the face check since the page opened.
    long framesSeen() const { return framesSeen_; }

protected:
    void refresh() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static int scaled(int milliseconds);

    void build();
    void layoutStage();
    void initWENDASDK();
    // Back to "not ready" with a freshly opened camera, after a short wait.
    void resetState();
    void applyReset();
    QCoro::Task<void> onNewCameraSelected(CameraDescription description);
    QCoro::Task<void> disposeCamera();
    void startTimer();
    void onTick();
    // Stops the recording, uploads the video and shows the outcome.
    QCoro::Task<void> finishRecording();
    QCoro::Task<void> handleVideoError(QString message);
    void showLivenessErrorDialog();
    // The personal-details page above this one; the camera comes back when this page is on top again.
    void openPersonalDetails();
    void reopenCameraWhenOnTop();
    // Whether the page's route is open and no other page stands above it (toasts and dialogs do not count).
    bool isTopPage() const;
    bool isShownHere() const;
    // The route is gone: the face check, the camera and the countdown stop.
    void leave();
    bool hasCamera() const { return !cameras_.empty(); }

    std::vector<CameraDescription> cameras_;
    std::shared_ptr<CameraController> controller_;
    bool isCameraInitialized_ = false;
    int failedAttempts_ = 0;
    int selectedCameraIndex_ = 1;
    bool isSwitchingCamera_ = false;
    bool isStartingRecording_ = false;
    sdk::SdkConfig sdkConfig_;
    std::unique_ptr<sdk::FaceValidation> faceValidation_;
    Throttler messageThrottler_;
    Throttler buttonStateThrottler_;
    Throttler guidanceThrottler_;
    bool isSdkInitialized_ = false;
    int guidanceStep_ = 0;
    QTimer timer_;
    int countdown_ = kCountdownStart;
    bool left_ = false;
    bool routeWatched_ = false;
    long framesSeen_ = 0;
    QMetaObject::Connection reopenWatch_;

    QWidget* stage_ = nullptr;
    CameraPreview* preview_ = nullptr;
    AssetImage* faceFrame_ = nullptr;
    EKycText* countdownText_ = nullptr;
    ShutterButton* recordButton_ = nullptr;
    QWidget* switch_ = nullptr;
    QWidget* close_ = nullptr;
    AssetImage* messageBackground_ = nullptr;
    AssetImage* avatar_ = nullptr;
    EKycText* message_ = nullptr;
};

}  // namespace ekyc
