#pragma once
#include <array>
#include <span>
#include <stdexcept>
#include <vector>

#include "ekyc_sdk/ai_service/models/anchor.h"
#include "ekyc_sdk/ai_service/models/anchor_option.h"
#include "ekyc_sdk/ai_service/models/detection.h"
#include "ekyc_sdk/ai_service/models/options_face.h"

namespace ekyc::sdk {

// Model outputs that do not have the sizes the post-processing needs.
class DetectorOutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Post-processing of the face detector: anchors, scores, box decoding and suppression.
std::vector<Anchor> getAnchors(const AnchorOption& options);

// Clips and squashes the raw scores, then keeps the detections that pass the score threshold.
std::vector<Detection> process(const OptionsFace& options, std::span<const float> rawScores,
                               std::span<const float> rawBoxes, const std::vector<Anchor>& anchors);

std::vector<Detection> convertToDetections(std::span<const float> rawBoxes, const std::vector<Anchor>& anchors,
                                           const std::vector<double>& scores, const std::vector<int>& classes,
                                           const OptionsFace& options);

// The 16 decoded values of anchor `i`: yMin, xMin, yMax, xMax, then x and y of six keypoints.
std::array<double, 16> decodeBox(std::span<const float> rawBoxes, int i, const std::vector<Anchor>& anchors,
                                 const OptionsFace& options);

// Non-maximum suppression on pixel boxes with overlap limit 0.3; best first.
std::vector<Detection> origNms(const std::vector<Detection>& detections, double width, double height);

// Drops the last detection sitting at the box (0.89, 0.02, 0.09, 0.09), a known false find of the detector.
void removeFixedFalseDetection(std::vector<Detection>& detections);

}  // namespace ekyc::sdk
