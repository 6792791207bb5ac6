#pragma once
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>
#include <qcoro/qcorotask.h>

#include "ekyc_sdk/ai_service/card_validation.h"
#include "ekyc_sdk/callback/card_validation_callback.h"
#include "ekyc_sdk/utils/sdk_config.h"
#include "platform/CameraService.h"
#include "components/EKycPage.h"
#include "step_three/EKycStepThreeNotifier.h"
#include "step_three/ScreenCamera.h"

namespace ekyc {

class CameraPreview;
class CaptureWindow;
class CaptureBanner;
class ShutterButton;
class EKycText;
class AssetImage;

// What tells the twin capture screens apart.
struct CaptureScreenSpec {
    CaptureSide side;
    const char* screenName;
    const char* title;
    const char* guidance;
    sdk::ValidationStep validationStep;
    const char* noImageToast;    // a verdict without a picture
    const char* acceptedEvent;   // sent before the upload of an accepted picture; none when null
    bool releasesOnAnyPause;     // the front screen releases its camera on every pause, the back one when inactive
};

// The card check's verdicts for a capture screen: a refusal shows its guidance in the side's banner,
// an accepted crop is uploaded. A verdict for a screen that is gone is dropped.
class OnCardValidationCallback : public sdk::CardValidationCallBack {
public:
    OnCardValidationCallback(BuildContext currentContext, const CaptureScreenSpec& spec,
                             std::function<void()> onBeforeReview, std::function<void()> onReviewClosed);
    void takePicture(const QImage& image, sdk::CardValidationClass cardClass, bool isValid) override;

private:
    BuildContext currentContext_;
    const CaptureScreenSpec& spec_;
    std::function<void()> onBeforeReview_;
    std::function<void()> onReviewClosed_;
};

// A capture screen: the live picture through a card-sized window in a white page. The shutter hands
// the latest frame of the image stream to the card check. Only the screen on top of the navigator
// holds a camera: it releases it under the review and reopens it when the review closes, and follows
// the app's life cycle. With no camera it says so and its shutter and switch do nothing.
class EKycStepThreeCameraScreen : public EKycPage {
    Q_OBJECT
public:
    ~EKycStepThreeCameraScreen() override;

    static inline const QString kNoCamera = QStringLiteral("Lỗi, không tìm thấy camera");
    static constexpr int kTopPanelHeight = 200;
    static constexpr int kWindowHeight = 228;

    void initWENDASDK();
    QCoro::Task<void> onNewCameraSelected(CameraDescription description);
    void disposeCamera();
    void takePicture();
    void switchCamera();
    void onBackPressed();
    void onPushNavigatorBack();
    void didChangeAppLifecycleState(Qt::ApplicationState state);

    CameraController* controller() const { return camera_->controller(); }
    bool isCameraInitialized() const { return camera_->isInitialized(); }
    bool isSwitchingCamera() const { return camera_->isOpening(); }
    int selectedCameraIndex() const { return selectedCameraIndex_; }
    const CameraFrame& latestFrame() const { return weNDACameraImage_; }
    const sdk::SdkConfig& sdkConfig() const { return sdkConfig_; }
    const CaptureScreenSpec& spec() const { return spec_; }

protected:
    EKycStepThreeCameraScreen(BuildContext context, const CaptureScreenSpec& spec);
    void refresh() override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void layoutStage();
    // A frame the card check could not read: shown as a refusal.
    void refuseFrame(const QString& why);

    const CaptureScreenSpec& spec_;
    std::vector<CameraDescription> cameras_;
    ScreenCamera* camera_ = nullptr;
    int selectedCameraIndex_ = 0;
    bool isSdkReady_ = false;
    bool backActionSet_ = false;
    sdk::SdkConfig sdkConfig_;
    std::unique_ptr<sdk::CardValidation> cardValidation_;
    CameraFrame weNDACameraImage_;

    QWidget* stage_ = nullptr;
    CameraPreview* preview_ = nullptr;
    QWidget* topPanel_ = nullptr;
    EKycText* title_ = nullptr;
    QWidget* back_ = nullptr;
    EKycText* guidance_ = nullptr;
    QWidget* leftBar_ = nullptr;
    QWidget* rightBar_ = nullptr;
    CaptureWindow* window_ = nullptr;
    QWidget* bottomPanel_ = nullptr;
    CaptureBanner* banner_ = nullptr;
    ShutterButton* shutter_ = nullptr;
    QWidget* switch_ = nullptr;
};

class EKycStepThreeFrontCamera : public EKycStepThreeCameraScreen {
    Q_OBJECT
public:
    explicit EKycStepThreeFrontCamera(BuildContext context);
    static const CaptureScreenSpec kSpec;
};

class EKycStepThreeBackCamera : public EKycStepThreeCameraScreen {
    Q_OBJECT
public:
    explicit EKycStepThreeBackCamera(BuildContext context);
    static const CaptureScreenSpec kSpec;
};

}  // namespace ekyc
