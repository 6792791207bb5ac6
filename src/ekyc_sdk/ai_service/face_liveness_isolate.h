#pragma once
#include "ekyc_sdk/ai_service/isolate.h"
#include "ekyc_sdk/ai_service/models/isolate_data.h"

namespace ekyc::sdk {

// The liveness worker: classifies the face crop and replies [2, scores or nothing, image].
class FaceLivenessIsolate : public Isolate<FaceLivenessIsolateData> {
public:
    FaceLivenessIsolate() : Isolate(&FaceLivenessIsolate::handleRequest) {}
    // One request; every request gets a reply, a failure one when it cannot be handled.
    static void handleRequest(FaceLivenessIsolateData& request);
};

}  // namespace ekyc::sdk
