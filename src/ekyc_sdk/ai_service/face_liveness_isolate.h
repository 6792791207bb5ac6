#pragma once
#include <optional>

#include "ekyc_sdk/ai_service/face_liveness.h"
#include "ekyc_sdk/ai_service/isolate.h"
#include "ekyc_sdk/ai_service/models/isolate_data.h"

namespace ekyc::sdk {

// The liveness worker: classifies the face crop and replies [2, scores or nothing, image].
class FaceLivenessIsolate : public Isolate<FaceLivenessIsolateData> {
public:
    FaceLivenessIsolate() : Isolate([this](FaceLivenessIsolateData& request) { handleRequest(request); }) {}
    // One request; every request gets a reply, a failure one when it cannot be handled.
    void handleRequest(FaceLivenessIsolateData& request);

private:
    // Kept from one request to the next (the worker thread's own): the classifier around the shared
    // interpreter, printing to the port of the request in hand.
    std::optional<FaceLiveness> faceLiveness_;
    const SendPort* port_ = nullptr;
};

}  // namespace ekyc::sdk
