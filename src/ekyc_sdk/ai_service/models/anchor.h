#pragma once

namespace ekyc::sdk {

// One detector anchor, normalised to the model input.
struct Anchor {
    double xCenter = 0;
    double yCenter = 0;
    double height = 0;
    double width = 0;
};

}  // namespace ekyc::sdk
