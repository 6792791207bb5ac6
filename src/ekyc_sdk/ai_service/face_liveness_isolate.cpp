/*
 * Handles one liveness request on the liveness worker's thread. A request without detections gets
 * empty scores at once. Otherwise the classifier around the shared interpreter is reused or
 * rebuilt and scores the face crop. Any exception becomes a tag-2 failure.
 */
#include "ekyc_sdk/ai_service/face_liveness_isolate.h"

#include "ekyc_sdk/utils/inage_utils.h"

namespace ekyc::sdk {

void FaceLivenessIsolate::handleRequest(FaceLivenessIsolateData& request) {
    try {
        if (request.detections.empty()) {
            // No interpreter is needed for this path, so it replies even before any model has
            // loaded.
            request.responsePort.send(LivenessReply{std::nullopt, request.image, request.generation});
            return;
        }
        // Set before the classifier is used: its print lambda reads port_ at call time, so a
        // reused classifier logs to the current request's port.
        port_ = &request.responsePort;
        const auto interpreter = tflr::InterpreterRef::fromAddress(request.interpreterAddress);
        if (!faceLiveness_ || faceLiveness_->interpreter() != interpreter.get())
            faceLiveness_.emplace(interpreter, [this](const QString& line) { port_->print(line); });
        // Checked only after the classifier is set up, so a null crop yields a failure reply
        // rather than empty scores.
        if (request.image.isNull()) throw ImageConversionError("no face crop");
        const UprightFramePart crop = request.image.pixels();
        for (std::size_t i = 0; i < request.detections.size(); ++i)
            request.responsePort.send(LivenessReply{faceLiveness_->predict(crop), request.image, request.generation});
    } catch (const std::exception& error) {
        request.responsePort.send(RequestFailure{2, QString::fromStdString(error.what())});
    }
}

}  // namespace ekyc::sdk
