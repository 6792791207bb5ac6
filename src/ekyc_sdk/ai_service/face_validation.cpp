/*
 * Coordinates the face checks for a camera stream. runDetect sends at most one frame at a time to
 * the detection worker. onMessage takes the replies on the owner's side: a detection verdict goes
 * out at once, and a single face in the crop is sent on to the liveness worker, whose scores give
 * the liveness verdict. Both workers get raw interpreter addresses of models owned here, so this
 * object must outlive the requests it sends. The generation counter tags every request, and a
 * reply from an older generation is dropped.
 */
#include "ekyc_sdk/ai_service/face_validation.h"

#include <algorithm>

#include "ekyc_sdk/utils/face_validation_response_handler.h"
#include "ekyc_sdk/utils/number_text.h"
#include "platform/Console.h"
#include "platform/Platform.h"

namespace ekyc::sdk {

FaceValidation::FaceValidation(SdkConfig& sdkConfig, FaceDetectionCallback detectionCallback,
                               FaceLivenessCallback livenessCallback, InterpreterFactory models)
    : faceDetectionCallback(std::move(detectionCallback)),
      faceLivenessCallback(std::move(livenessCallback)),
      sdkConfig_(sdkConfig),
      detector_(models),
      faceLiveness_(models) {
    // The detector began loading in its own constructor, and this starts the liveness model; both
    // load later, so isReady() stays false until both are in.
    faceLiveness_.loadModel();
    isolateUtils_.start();
    faceLivenessIsolate_.start();
    receivePort_.listen([this](IsolateMessage& message) { onMessage(message); });
}

FaceValidation::~FaceValidation() {
    // The workers are stopped here, before the interpreters whose addresses they hold are
    // destroyed along with the members.
    isolateUtils_.stop();
    faceLivenessIsolate_.stop();
}

void FaceValidation::runDetect(std::shared_ptr<const CameraImage> frame) {
    if (!frame) return;
    throttler.run([&] {
        // Only one detection is in flight at a time; frames that arrive meanwhile are dropped, not
        // queued.
        if (isDetecting_) return;
        // Frames are skipped silently until the worker's port and the detector interpreter both
        // exist.
        if (!isolateUtils_.hasSendPort() || !detector_.interpreter()) return;
        isDetecting_ = true;
        isolateUtils_.send(IsolateData{std::move(frame),
                                       reinterpret_cast<std::uintptr_t>(detector_.interpreter()),
                                       receivePort_.sendPort(), sdkConfig_, generation_});
    });
}

bool FaceValidation::isReady() const {
    return isolateUtils_.hasSendPort() && faceLivenessIsolate_.hasSendPort() && detector_.interpreter() &&
           faceLiveness_.interpreter();
}

void FaceValidation::changeCamera(const CameraDescription& camera) { sdkConfig_.cameraDescription = camera; }

void FaceValidation::discardPendingVerdicts() { ++generation_; }

void FaceValidation::onMessage(IsolateMessage& message) {
    if (auto* detection = std::get_if<DetectionReply>(&message)) {
        onDetectionReply(*detection);
    } else if (auto* liveness = std::get_if<LivenessReply>(&message)) {
        // A stale liveness reply gives no verdict but still frees the liveness slot.
        if (liveness->generation == generation_) faceLivenessValidation(liveness->scores);
        isRecog_ = false;
    } else if (auto* failure = std::get_if<RequestFailure>(&message)) {
        Console::print(QStringLiteral("Face check request failed: ") + failure->error);
        // Tag 1 comes from the detection worker and tag 2 from the liveness worker, so each
        // failure frees only its own slot.
        if (failure->tag == 1) isDetecting_ = false;
        if (failure->tag == 2) isRecog_ = false;
    }
}

void FaceValidation::onDetectionReply(DetectionReply& reply) {
    if (reply.generation != generation_) {
        // A discarded frame's: it judges nothing and asks the liveness worker nothing.
        isDetecting_ = false;
        return;
    }
    // Judged with the camera that filmed the frame: the configuration may name another one by now.
    faceDetectValidation(reply.fullDetections, reply.cropDetections, reply.cropImage, reply.camera);
    // While a liveness request is in flight, the stored detections stay as they were sent, so the
    // later verdict refers to the same frame.
    if (!isRecog_) {
        forRecogDetections_ = reply.fullDetections;
        forRecogFaceInCenterBox_ = reply.cropDetections;
        forRecogBoxImage_ = reply.cropImage;
        // Only a single face in the crop is classified; any other count gets an immediate verdict
        // from the stored detections, TWO_FACE or NO_FACE.
        if (reply.cropDetections.size() == 1) {
            // If the worker or the model is not ready, no liveness verdict is given for this
            // frame.
            if (faceLivenessIsolate_.hasSendPort() && faceLiveness_.interpreter()) {
                isRecog_ = true;
                faceLivenessIsolate_.send(FaceLivenessIsolateData{
                    reply.cropImage, reinterpret_cast<std::uintptr_t>(faceLiveness_.interpreter()),
                    receivePort_.sendPort(), reply.cropDetections, generation_});
            }
        } else {
            faceLivenessValidation(std::nullopt);
        }
    }
    isDetecting_ = false;
}

void FaceValidation::faceDetectValidation(const std::vector<Detection>& full, const std::vector<Detection>& inCrop,
                                          const UprightImage& crop, const CameraDescription& camera) {
    FaceValidationClass verdict;
    double percent = 0.0;
    // More than one face anywhere in the frame wins over the crop result, even when the crop holds
    // exactly one face.
    if (full.size() > 1) {
        verdict = FaceValidationClass::TWO_FACE;
    } else if (inCrop.empty()) {
        verdict = FaceValidationClass::NO_FACE;
    } else {
        // The first crop face must carry at least six landmarks. percent stays 0 unless the
        // verdict is VALID.
        const std::vector<Landmark>& l = inCrop.front().landmarks;
        const double right = triangleArea(l[4].x, l[4].y, l[0].x, l[0].y, l[3].x, l[3].y);
        const double left = triangleArea(l[5].x, l[5].y, l[1].x, l[1].y, l[3].x, l[3].y);
        percent = computePercent(left, right, camera);
        verdict = FaceValidationClass::VALID;
    }
    if (faceDetectionCallback)
        faceDetectionCallback(inCrop, crop, verdict == FaceValidationClass::VALID, FaceValidationClassExt::name(verdict),
                              FaceValidationClassExt::enMessage(verdict), percent);
}

void FaceValidation::faceLivenessValidation(const std::optional<std::vector<float>>& scores) {
    FaceValidationClass verdict;
    if (forRecogFaceInCenterBox_.size() == 1 && scores && !scores->empty()) {
        // First of equal maxima wins.
        const auto best = std::max_element(scores->begin(), scores->end()) - scores->begin();
        // Indices 0 to 4 map straight onto FaceValidationClass, and any higher index becomes
        // NO_FACE.
        verdict = best <= 4 ? static_cast<FaceValidationClass>(best) : FaceValidationClass::NO_FACE;
        const Detection& face = forRecogFaceInCenterBox_.front();
        // The area is in fractions of the crop, so it is compared against a threshold in the same
        // unit; below it, the verdict becomes SMALL_FACE whatever the model said.
        const double area = face.width * face.height;
        Console::print(QStringLiteral("livess check small face = ") + shortestText(area));
        Console::print(QStringLiteral("liveness smallFaceThreshold = ") + shortestText(currentSmallFaceThreshold));
        if (area < currentSmallFaceThreshold) verdict = FaceValidationClass::SMALL_FACE;
    } else {
        // Reached with empty scores, or when the stored crop did not hold exactly one face.
        verdict = forRecogDetections_.size() > 1 ? FaceValidationClass::TWO_FACE : FaceValidationClass::NO_FACE;
    }
    if (faceLivenessCallback)
        faceLivenessCallback(verdict == FaceValidationClass::VALID, FaceValidationClassExt::name(verdict),
                             FaceValidationClassExt::vnMessage(verdict));
}

double FaceValidation::triangleArea(double x1, double y1, double x2, double y2, double x3, double y3) {
    const double width = std::max({x1, x2, x3}) - std::min({x1, x2, x3});
    const double height = std::max({y1, y2, y3}) - std::min({y1, y2, y3});
    // Takes the bounding box area of the three points and subtracts the right triangles cut off
    // along each edge.
    return height * width - 0.5 * std::abs((x2 - x3) * (y2 - y3)) - 0.5 * std::abs((x2 - x1) * (y2 - y1)) -
           0.5 * std::abs((x3 - x1) * (y3 - y1));
}

double FaceValidation::computePercent(double left, double right) const {
    return computePercent(left, right, sdkConfig_.cameraDescription);
}

double FaceValidation::computePercent(double left, double right, const CameraDescription& camera) {
    // For example, left = 1 and right = 3 give (0.75 − 0.5) / 0.3 ≈ 0.83, which is 83.3 percent. A
    // right share above 0.8 clamps to 100, and below 0.2 to −100.
    const double v = (right / (left + right) - 0.5) / 0.3;
    double percent;
    if (v > 1)
        percent = 100;
    else if (v < -1)
        percent = -100;
    else
        percent = v * 100;
    // The sign is negated for a back lens or on any Android device, giving −83.3 in the example.
    const bool flip = camera.lensDirection == CameraLensDirection::back || Platform::isAndroid();
    return flip ? -percent : percent;
}

}  // namespace ekyc::sdk
