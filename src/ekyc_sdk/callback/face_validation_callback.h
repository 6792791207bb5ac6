#pragma once
#include <QImage>
#include <QString>
#include <functional>
#include <vector>

#include "ekyc_sdk/ai_service/models/detection.h"
#include "ekyc_sdk/utils/upright_frame.h"

namespace ekyc::sdk {

// Detection verdict: crop detections, crop image (converted on demand), is-valid, verdict name, English
// text, head-turn percent.
using FaceDetectionCallback = std::function<void(const std::vector<Detection>& detections, const UprightImage& image,
                                                 bool isValid, const QString& name, const QString& message,
                                                 double percent)>;
// Liveness verdict: is-valid, verdict name, Vietnamese text.
using FaceLivenessCallback = std::function<void(bool isValid, const QString& name, const QString& message)>;

}  // namespace ekyc::sdk
