#pragma once

namespace ekyc::sdk {

// A face keypoint in fractions of the image the detector ran on.
struct Landmark {
    double x = 0;
    double y = 0;
};

}  // namespace ekyc::sdk
