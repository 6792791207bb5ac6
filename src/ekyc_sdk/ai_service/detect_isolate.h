#pragma once
#include <memory>
#include <optional>

#include "ekyc_sdk/ai_service/detector.h"
#include "ekyc_sdk/ai_service/isolate.h"
#include "ekyc_sdk/ai_service/models/isolate_data.h"
#include "ekyc_sdk/utils/frame_recycler.h"
#include "ekyc_sdk/utils/image_pool.h"

namespace ekyc::sdk {

// One detection request: finds the faces in the whole frame, turned upright on Android, and in the crop
// under the capture rectangle. Converts only the crop: the detector's input for the whole frame is sampled
// straight from the frame, and the reply hands the frame on as its full image. Keeps what one request can
// leave to the next: the detector around the shared interpreter and the crops, reused once their receivers
// let them go.
class FaceDetectionWork {
public:
    // The frames of the requests go back to `frames` once their replies are gone.
    explicit FaceDetectionWork(std::shared_ptr<FrameRecycler> frames = nullptr) : frames_(std::move(frames)) {}

    // Takes the request's frame. Throws for a frame that does not convert, a capture rectangle off the
    // frame or a failed inference.
    DetectionReply run(IsolateData& request);

private:
    std::shared_ptr<const CameraImage> share(CameraImage&& frame) const;

    std::weak_ptr<FrameRecycler> frames_;
    std::optional<Detector> detector_;
    ImagePool crops_{4};
};

// The detection worker: runs each request and replies [1, ...] to the request's port.
class DetectIsolate : public Isolate<IsolateData> {
public:
    DetectIsolate() : Isolate([this](IsolateData& request) { handleRequest(request); }) {}
    // A copy of `frame` for a request, in the storage of a frame whose reply is gone.
    CameraImage copyFrame(const CameraImage& frame) { return frames_->copy(frame); }
    // One request; every request gets a reply, a failure one when it cannot be handled.
    void handleRequest(IsolateData& request);

private:
    std::shared_ptr<FrameRecycler> frames_ = std::make_shared<FrameRecycler>();
    FaceDetectionWork work_{frames_};  // used by the worker thread only
};

}  // namespace ekyc::sdk
