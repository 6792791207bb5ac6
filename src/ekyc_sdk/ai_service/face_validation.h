#pragma once
#include <QImage>
#include <memory>
#include <optional>
#include <vector>

#include "ekyc_sdk/ai_service/detect_isolate.h"
#include "ekyc_sdk/ai_service/detector.h"
#include "ekyc_sdk/ai_service/face_liveness.h"
#include "ekyc_sdk/ai_service/face_liveness_isolate.h"
#include "ekyc_sdk/ai_service/isolate_port.h"
#include "ekyc_sdk/callback/face_validation_callback.h"
#include "ekyc_sdk/utils/camera_image.h"
#include "ekyc_sdk/utils/sdk_config.h"
#include "ekyc_sdk/utils/throttler.h"

namespace ekyc::sdk {

// Checks the face in the live camera stream: at most one frame every 300 ms and one at a time goes to
// the detection worker; a single face in the capture rectangle goes on to the liveness worker. Verdicts
// arrive through the two callbacks on the thread that made this object. The workers stop with it.
class FaceValidation {
public:
    FaceValidation(SdkConfig& sdkConfig, FaceDetectionCallback faceDetectionCallback,
                   FaceLivenessCallback faceLivenessCallback, InterpreterFactory models = bundledModels());
    ~FaceValidation();
    FaceValidation(const FaceValidation&) = delete;
    FaceValidation& operator=(const FaceValidation&) = delete;

    // Offers one frame of the stream; dropped while throttled, while a frame is in flight, or before the
    // worker and the model are ready. The worker reads the frame as it is: it must not change afterwards.
    void runDetect(std::shared_ptr<const CameraImage> frame);
    void changeCamera(const CameraDescription& camera);
    // The frames offered so far give no verdict: replies still on their way for them are recognised when
    // they arrive and dropped. Frames offered later are judged as usual.
    void discardPendingVerdicts();
    // Both workers have answered their handshake and both models are loaded.
    bool isReady() const;

    // Area of the triangle (x1, y1), (x2, y2), (x3, y3): bounding box less the three corner triangles.
    static double triangleArea(double x1, double y1, double x2, double y2, double x3, double y3);
    // Head turn in -100..100 from the left and right face areas; the sign follows the platform and the
    // camera, by default the one configured now.
    double computePercent(double left, double right) const;
    static double computePercent(double left, double right, const CameraDescription& camera);

    FaceDetectionCallback faceDetectionCallback;
    FaceLivenessCallback faceLivenessCallback;
    double currentSmallFaceThreshold = 0.25;
    Throttler throttler{300};

private:
    void onMessage(IsolateMessage& message);
    void onDetectionReply(DetectionReply& reply);
    void faceDetectValidation(const std::vector<Detection>& full, const std::vector<Detection>& inCrop,
                              const UprightImage& crop, const CameraDescription& camera);
    void faceLivenessValidation(const std::optional<std::vector<float>>& scores);

    SdkConfig& sdkConfig_;
    Detector detector_;
    FaceLiveness faceLiveness_;
    ReceivePort receivePort_;
    bool isDetecting_ = false;
    bool isRecog_ = false;
    unsigned generation_ = 0;  // raised by every discard; requests carry it
    std::vector<Detection> forRecogDetections_;
    std::vector<Detection> forRecogFaceInCenterBox_;
    UprightImage forRecogBoxImage_;
    // Last, so they stop before anything they use goes away.
    DetectIsolate isolateUtils_;
    FaceLivenessIsolate faceLivenessIsolate_;
};

}  // namespace ekyc::sdk
