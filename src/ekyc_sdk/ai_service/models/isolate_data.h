#pragma once
#include <QImage>
#include <cstdint>
#include <memory>
#include <vector>

#include "ekyc_sdk/ai_service/isolate_port.h"
#include "ekyc_sdk/ai_service/models/detection.h"
#include "ekyc_sdk/utils/camera_image.h"
#include "ekyc_sdk/utils/sdk_config.h"
#include "ekyc_sdk/utils/upright_frame.h"

namespace ekyc::sdk {

// A request to the detection worker. The frame is shared as it is (frames are never written once
// delivered); the configuration is the worker's own copy.
struct IsolateData {
    std::shared_ptr<const CameraImage> cameraImage;
    std::uintptr_t interpreterAddress = 0;  // the detection interpreter, run only by this worker
    SendPort responsePort;
    SdkConfig sdkConfig;
    // The sender's count of discarded verdicts when the frame was offered; the reply carries it back.
    unsigned generation = 0;
};

// A request to the liveness worker: the face crop, still in its frame.
struct FaceLivenessIsolateData {
    UprightImage image;
    std::uintptr_t interpreterAddress = 0;  // the liveness interpreter, run only by this worker
    SendPort responsePort;
    std::vector<Detection> detections;
    unsigned generation = 0;  // as the detection reply that asked for it
};

}  // namespace ekyc::sdk
