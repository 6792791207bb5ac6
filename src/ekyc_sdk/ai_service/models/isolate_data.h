#pragma once
#include <QImage>
#include <cstdint>
#include <vector>

#include "ekyc_sdk/ai_service/isolate_port.h"
#include "ekyc_sdk/ai_service/models/detection.h"
#include "ekyc_sdk/utils/camera_image.h"
#include "ekyc_sdk/utils/sdk_config.h"

namespace ekyc::sdk {

// A request to the detection worker; the frame and the configuration are the worker's own copies.
struct IsolateData {
    CameraImage cameraImage;
    std::uintptr_t interpreterAddress = 0;  // the detection interpreter, run only by this worker
    SendPort responsePort;
    SdkConfig sdkConfig;
};

// A request to the liveness worker.
struct FaceLivenessIsolateData {
    QImage image;
    std::uintptr_t interpreterAddress = 0;  // the liveness interpreter, run only by this worker
    SendPort responsePort;
    std::vector<Detection> detections;
};

}  // namespace ekyc::sdk
