#pragma once
#include <QRect>
#include <QString>
#include <memory>
#include <vector>
#include <qcoro/qcorotask.h>

#include "components/EKycPage.h"
#include "step_three/LivenessFlow.h"

namespace ekyc {

class AssetPainter;
class CameraPreview;
class EKycText;
class ShutterButton;

// The liveness video page: the camera's picture under the face frame, the message bubble, the countdown,
// the record button, the camera switch and the close button. What they show and what the buttons do is
// the recording and guidance state machine's (LivenessFlow) and the state holder's
// (EKycStepThreeLivenessNotifier); the page only lays out and redraws.
class EKycStepThreeLiveness : public EKycPage {
    Q_OBJECT
public:
    explicit EKycStepThreeLiveness(BuildContext context);
    ~EKycStepThreeLiveness() override;

    static inline const QString kNoCamera = LivenessFlow::kNoCamera;
    static inline const QString kRecordingFailed = LivenessFlow::kRecordingFailed;
    static inline const QString kDefaultVideoError = LivenessFlow::kDefaultVideoError;
    static inline const QString kPutYourFace = LivenessFlow::kPutYourFace;
    static constexpr int kCountdownStart = LivenessFlow::kCountdownStart;

    // Every timer of the page runs `divisor` times faster; 0 or 1 restores real time. Tests only.
    static void setTimeDivisorForTesting(int divisor) { LivenessFlow::setTimeDivisorForTesting(divisor); }

    LivenessFlow& flow() const { return *flow_; }

    // The flow's, for the page's users.
    void onFaceLivenessCallback(bool isValid, const QString& name, const QString& message) {
        flow_->onFaceLivenessCallback(isValid, name, message);
    }
    void onFaceDetectionCallback(const std::vector<sdk::Detection>& detections, const sdk::UprightImage& image,
                                 bool isValid, const QString& name, const QString& message, double percent) {
        flow_->onFaceDetectionCallback(detections, image, isValid, name, message, percent);
    }
    QCoro::Task<void> startVideoRecording() { return flow_->startVideoRecording(); }
    void switchCamera() { flow_->switchCamera(); }
    QCoro::Task<void> onClose() { return flow_->onClose(); }
    CameraController* controller() const { return flow_->camera().controller(); }
    bool isCameraInitialized() const { return flow_->camera().isInitialized(); }
    bool isSwitchingCamera() const { return flow_->camera().isOpening(); }
    int selectedCameraIndex() const { return flow_->selectedCameraIndex(); }
    int failedAttempts() const { return flow_->failedAttempts(); }
    int guidanceStep() const { return flow_->guidanceStep(); }
    int countdown() const { return flow_->countdown(); }
    bool isCountingDown() const { return flow_->isCountingDown(); }
    const sdk::SdkConfig& sdkConfig() const { return flow_->sdkConfig(); }
    sdk::FaceValidation* faceValidation() const { return flow_->faceValidation(); }
    // Frames handed to the face check since the page opened.
    long framesSeen() const { return flow_->framesSeen(); }

protected:
    void refresh() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void layoutStage();

    LivenessFlow* flow_ = nullptr;
    bool routeWatched_ = false;

    QWidget* stage_ = nullptr;
    CameraPreview* preview_ = nullptr;
    EKycText* countdownText_ = nullptr;
    ShutterButton* recordButton_ = nullptr;
    QWidget* switch_ = nullptr;
    QWidget* close_ = nullptr;
    // Painted over the camera's picture.
    std::unique_ptr<AssetPainter> faceFrame_;
    std::unique_ptr<AssetPainter> messageBackground_;
    std::unique_ptr<AssetPainter> avatar_;
    EKycText* message_ = nullptr;
};

}  // namespace ekyc
