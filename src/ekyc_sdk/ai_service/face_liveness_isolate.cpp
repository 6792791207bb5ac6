#include "ekyc_sdk/ai_service/face_liveness_isolate.h"

#include "ekyc_sdk/ai_service/face_liveness.h"

namespace ekyc::sdk {

void FaceLivenessIsolate::handleRequest(FaceLivenessIsolateData& request) {
    try {
        if (request.detections.empty()) {
            request.responsePort.send(LivenessReply{std::nullopt, request.image});
            return;
        }
        const SendPort& port = request.responsePort;
        for (std::size_t i = 0; i < request.detections.size(); ++i) {
            FaceLiveness faceLiveness(tflr::InterpreterRef::fromAddress(request.interpreterAddress),
                                      [&port](const QString& line) { port.print(line); });
            port.send(LivenessReply{faceLiveness.predict(request.image), request.image});
        }
    } catch (const std::exception& error) {
        request.responsePort.send(RequestFailure{2, QString::fromStdString(error.what())});
    }
}

}  // namespace ekyc::sdk
