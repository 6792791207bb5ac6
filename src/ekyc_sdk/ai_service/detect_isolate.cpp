/*
 * Runs face detection on the detection worker's thread. FaceDetectionWork wraps the interpreter
 * whose address arrives with each request and detects twice, once on the whole upright frame and
 * once on the capture crop. It replies with frame views rather than converted images.
 * DetectIsolate turns any exception into a tag-1 failure so the requester can clear its in-flight
 * flag.
 */
#include "ekyc_sdk/ai_service/detect_isolate.h"

#include "ekyc_sdk/utils/inage_utils.h"
#include "ekyc_sdk/utils/upright_frame.h"
#include "platform/Platform.h"

namespace ekyc::sdk {

DetectionReply FaceDetectionWork::run(const IsolateData& request) {
    const std::shared_ptr<const CameraImage>& frame = request.cameraImage;
    if (!frame) throw ImageConversionError("no camera image");
    const auto interpreter = tflr::InterpreterRef::fromAddress(request.interpreterAddress);
    // The detector is rebuilt only when the interpreter address changes, so its lazily built
    // processor and anchors persist across frames.
    if (!detector_ || detector_->interpreter() != interpreter.get()) detector_.emplace(interpreter);
    const int degrees = Platform::isAndroid() ? request.sdkConfig.cameraDescription.sensorOrientation : 0;
    const std::optional<UprightFrame> upright = UprightFrame::of(*frame, degrees);
    if (!upright) throw ImageConversionError("unsupported camera image format");
    std::optional<std::vector<Detection>> fullDetections = detector_->predict(*upright);
    const QRect cropRect = ImageUtils::cropRect(upright->size(), request.sdkConfig);
    // Crop detections are in fractions of the crop, and full detections are in fractions of the
    // whole frame.
    std::optional<std::vector<Detection>> cropDetections = detector_->predict(UprightFramePart(*upright, cropRect));
    if (!fullDetections || !cropDetections) throw std::runtime_error("no detection interpreter");
    // The generation is echoed back so the requester can drop replies to frames it has discarded.
    return DetectionReply{std::move(*fullDetections), UprightImage(frame, degrees), std::move(*cropDetections),
                          UprightImage(frame, degrees, cropRect), request.sdkConfig.cameraDescription,
                          request.generation};
}

void DetectIsolate::handleRequest(IsolateData& request) {
    try {
        request.responsePort.send(work_.run(request));
    } catch (const std::exception& error) {
        // Tag 1 marks a detection failure; FaceValidation uses it to clear isDetecting_.
        request.responsePort.send(RequestFailure{1, QString::fromStdString(error.what())});
    }
}

}  // namespace ekyc::sdk
