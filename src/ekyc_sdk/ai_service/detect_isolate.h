#pragma once
#include "ekyc_sdk/ai_service/isolate.h"
#include "ekyc_sdk/ai_service/models/isolate_data.h"

namespace ekyc::sdk {

// The detection worker: converts each frame, turns it upright on Android, finds the faces in the whole
// frame and in the crop under the capture rectangle, and replies [1, ...] to the request's port.
class DetectIsolate : public Isolate<IsolateData> {
public:
    DetectIsolate() : Isolate(&DetectIsolate::handleRequest) {}
    // One request; every request gets a reply, a failure one when it cannot be handled.
    static void handleRequest(IsolateData& request);
};

}  // namespace ekyc::sdk
