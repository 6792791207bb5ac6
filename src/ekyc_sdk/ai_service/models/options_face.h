/*
 * Sets how the face detector's raw score and box tensors are read and decoded into detections.
 */
#pragma once
#include <vector>

namespace ekyc::sdk {

// Post-processing settings of the face detector's outputs.
struct OptionsFace {
    int numClasses = 1;
    // Matches the 896 anchors that the default AnchorOption yields.
    int numBoxes = 896;
    // Four box values, then six keypoints of two values each: 4 + 6 * 2 = 16.
    int numCoords = 16;
    int keypointCoordOffset = 4;
    std::vector<int> ignoreClasses;
    double scoreClippingThresh = 100.0;
    double minScoreThresh = 0.8;
    int numKeypoints = 6;
    int numValuesPerKeypoint = 2;
    int boxCoordOffset = 0;
    // Raw offsets are divided by these values, putting them in fractions of the 256-pixel input.
    double xScale = 256.0;
    double yScale = 256.0;
    double wScale = 256.0;
    double hScale = 256.0;
    bool applyExponentialOnBoxSize = false;
    bool reverseOutputOrder = true;
    bool sigmoidScore = true;
    bool flipVertically = false;
};

}  // namespace ekyc::sdk
