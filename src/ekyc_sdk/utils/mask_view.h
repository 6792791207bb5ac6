#pragma once

namespace ekyc::sdk {

// The capture rectangle as drawn on screen, in logical pixels from the screen's top-left corner.
struct MaskView {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

}  // namespace ekyc::sdk
