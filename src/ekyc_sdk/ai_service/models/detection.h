#pragma once
#include <vector>

#include "ekyc_sdk/ai_service/models/landmark.h"

namespace ekyc::sdk {

// One face found by the detector, in fractions of the image it ran on (not clipped to 0..1).
// Landmarks in the published order: right eye, left eye, nose tip, mouth, right ear, left ear.
struct Detection {
    double score = 0;
    double xMin = 0;
    double yMin = 0;
    double width = 0;
    double height = 0;
    std::vector<Landmark> landmarks;
};

}  // namespace ekyc::sdk
