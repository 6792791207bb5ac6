#pragma once
#include <memory>
#include <optional>

#include "ekyc_sdk/ai_service/detector.h"
#include "ekyc_sdk/ai_service/isolate.h"
#include "ekyc_sdk/ai_service/models/isolate_data.h"

namespace ekyc::sdk {

// One detection request: finds the faces in the whole frame, turned upright on Android, and in the crop
// under the capture rectangle. Converts nothing: both detector inputs are sampled straight from the frame,
// and the reply hands the frame on as its full image and its crop. Keeps the detector around the shared
// interpreter from one request to the next.
class FaceDetectionWork {
public:
    // Throws for a missing frame, a frame that does not convert, a capture rectangle off the frame or a
    // failed inference.
    DetectionReply run(const IsolateData& request);

private:
    std::optional<Detector> detector_;
};

// The detection worker: runs each request and replies [1, ...] to the request's port.
class DetectIsolate : public Isolate<IsolateData> {
public:
    DetectIsolate() : Isolate([this](IsolateData& request) { handleRequest(request); }) {}
    // One request; every request gets a reply, a failure one when it cannot be handled.
    void handleRequest(IsolateData& request);

private:
    FaceDetectionWork work_;  // used by the worker thread only
};

}  // namespace ekyc::sdk
