/*
 * Holds the anchor layout that getAnchors turns into the face detector's list of anchor centres.
 */
#pragma once
#include <vector>

namespace ekyc::sdk {

// Anchor layout of the face detector (single-shot detector scheme).
struct AnchorOption {
    int inputSizeWidth = 256;
    int inputSizeHeight = 256;
    double minScale = 0.1484375;
    double maxScale = 0.75;
    double anchorOffsetX = 0.5;
    double anchorOffsetY = 0.5;
    int numLayers = 4;
    // Left empty, the map sizes come from the input size divided by each stride, rounded up: 256 /
    // 16 = 16 and 256 / 32 = 8.
    std::vector<int> featureMapWidth;
    std::vector<int> featureMapHeight;
    // Must hold numLayers entries, or getAnchors returns no anchors; neighbouring equal strides
    // share one feature map.
    std::vector<int> strides{16, 32, 32, 32};
    std::vector<double> aspectRatios{1.0};
    bool reduceBoxesInLowestLayer = false;
    double interpolatedScaleAspectRatio = 1.0;
    bool fixedAnchorSize = true;

    int featureMapHeightSize() const { return static_cast<int>(featureMapHeight.size()); }
};

}  // namespace ekyc::sdk
