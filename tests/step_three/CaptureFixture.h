#pragma once
// The module with virtual cameras filming the sample identity card, the stand-in models and one local
// back end per suite over real sockets; a lead registered through the back end, and step three open.
#include <QAbstractButton>
#include <QTest>
#include <memory>

#include "platform/virtual_camera/VirtualCameraService.h"
#include "step_three/EKycStepThreeCamera.h"
#include "step_three/EKycStepThreeNotifier.h"
#include "support/ModuleFixture.h"

namespace ekyc::test {

// The sample pictures, in the folder's order.
enum Sample { kFront, kBack, kCutEdge, kHandCover, kGlare };

class CaptureFixture : public ModuleFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the module with `cameras` virtual cameras (0, 1 or 2) filming `scene` (the sample folder
    // when empty), registers a lead and opens step three's introduction.
    void start(int cameras = 2, QStringList scene = {});
    // The same with cameras of another service, which films `filmed` when it is given.
    void startWith(CameraService& service, VirtualScene* filmed = nullptr);

    VirtualScene& scene() { return *scene_; }
    EKycStepThreeNotifier& holder() { return app().providers().read<EKycStepThreeNotifier>(); }
    // The capture screen on top, or null.
    EKycStepThreeCameraScreen* captureScreen() const;
    // The same for a step that needs one: any other page on top (a review that opened where the test
    // did not expect it) is a test failure that names it, and gives null.
    EKycStepThreeCameraScreen* expectCaptureScreen() const;
    // The object name of the page on top, "nothing" when there is none.
    QString topName() const;

    // Opens the front capture screen from the introduction and waits for its live picture.
    EKycStepThreeCameraScreen* openFrontCapture();
    // From the front review on top, "continue" to the back capture screen and its live picture.
    void continueToBackCapture();
    // Through the front capture and its review onto the back capture screen.
    void reachBackCapture();
    // Waits until the top capture screen's camera is open and streaming.
    bool waitForLivePicture(int ms = 8000);
    // Holds up a sample and waits until the top capture screen's latest frames show it.
    void holdUp(Sample sample);
    // Presses the shutter of the top capture screen.
    void shoot();
    // What the top capture screen shows: its banner, the spinner in its shutter, the crop in its window.
    QString bannerText() const;
    bool bannerShown() const;
    bool shutterSpins() const;
    bool windowShowsCrop() const;
    // Waits for the upload in progress to end.
    bool waitForUpload(int ms = 8000);

    QStringList eventNames() const;

    QString pid;

    static inline const std::string kFrontPath = "user-api/lead-auth/private/api/pid/front";
    static inline const std::string kBackPath = "user-api/lead-auth/private/api/pid/back";

private:
    void registerLead();

    std::unique_ptr<VirtualCameraService> ownService_;
    VirtualScene* scene_ = nullptr;
};

}  // namespace ekyc::test
