/*
 * Tests the face detector's decoding helpers: anchor layout, turning raw model scores and box
 * offsets into detections, overlap suppression, and removal of one fixed false detection. Raw
 * outputs are built by hand as 896 scores and 896 x 16 box values, with every score at -50 by
 * default. A test therefore sets only the entries it needs, and each expected number can be traced
 * from the anchor centres.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ekyc_sdk/ai_service/detector.h"
#include "ekyc_sdk/ai_service/util_face.h"

namespace ekyc::sdk {
namespace {

constexpr int kBoxes = 896;

// Builds a detection from corner coordinates, with six zeroed landmarks.
Detection box(double score, double x1, double y1, double x2, double y2) {
    Detection d;
    d.score = score;
    d.xMin = x1;
    d.yMin = y1;
    d.width = x2 - x1;
    d.height = y2 - y1;
    d.landmarks.resize(6);
    return d;
}

std::vector<double> scoresOf(const std::vector<Detection>& detections) {
    std::vector<double> scores;
    for (const Detection& d : detections) scores.push_back(d.score);
    return scores;
}

TEST(GetAnchors, LaysOut896AnchorsCellByCell) {
    const std::vector<Anchor> anchors = getAnchors(AnchorOption{});
    // 896 = 16 x 16 x 2 + 8 x 8 x 6, so index 512 is the first anchor of the coarser grid.
    ASSERT_EQ(anchors.size(), 896u);
    struct Case {
        int index;
        double x, y;
    };
    // Two anchors per 16 x 16 cell, then six per 8 x 8 cell.
    for (const Case& c : {Case{0, 0.03125, 0.03125}, Case{1, 0.03125, 0.03125}, Case{2, 0.09375, 0.03125},
                          Case{32, 0.03125, 0.09375}, Case{511, 0.96875, 0.96875}, Case{512, 0.0625, 0.0625},
                          Case{517, 0.0625, 0.0625}, Case{518, 0.1875, 0.0625}, Case{895, 0.9375, 0.9375}}) {
        // Centres are (cell + 0.5) / grid size: index 2 is the second cell, 1.5 / 16 = 0.09375;
        // index 32 starts the second row of 16 cells x 2; index 518 is the second 8 x 8 cell, 1.5
        // / 8 = 0.1875.
        EXPECT_DOUBLE_EQ(anchors[c.index].xCenter, c.x) << c.index;
        EXPECT_DOUBLE_EQ(anchors[c.index].yCenter, c.y) << c.index;
        EXPECT_EQ(anchors[c.index].width, 1.0);
        EXPECT_EQ(anchors[c.index].height, 1.0);
    }
}

TEST(GetAnchors, NoAnchorsWhenStridesDoNotMatchLayers) {
    AnchorOption options;
    // A strides list that does not match the layers yields no anchors instead of an error.
    options.strides = {16, 32, 32};
    EXPECT_TRUE(getAnchors(options).empty());
}

struct RawOutputs {
    // A raw score of -50 squashes to nearly zero, so only the entries a test raises can pass; each
    // box has 16 values, four for the box and two for each of six landmarks.
    std::vector<float> scores = std::vector<float>(kBoxes, -50.0f);
    std::vector<float> boxes = std::vector<float>(kBoxes * 16, 0.0f);
};

TEST(Process, ClipsSquashesAndThresholdsScores) {
    struct Case {
        float raw;
        bool passes;
        double score;
    };
    // A score is the logistic of the raw value: 2 gives 0.8808, and 1.3 gives 0.786, below 0.8.
    // log 4 gives 4 / 5 = 0.8 exactly and passes. 150 and -300 are clipped first, ending at 1 and
    // below the threshold.
    const Case cases[] = {
        {2.0f, true, 0.8808}, {1.3f, false, 0.0}, {150.0f, true, 1.0}, {static_cast<float>(std::log(4.0)), true, 0.8},
        {-300.0f, false, 0.0},
    };
    const std::vector<Anchor> anchors = getAnchors(AnchorOption{});
    for (const Case& c : cases) {
        RawOutputs raw;
        raw.scores[100] = c.raw;
        const std::vector<Detection> found = process(OptionsFace{}, raw.scores, raw.boxes, anchors);
        ASSERT_EQ(found.size(), c.passes ? 1u : 0u) << c.raw;
        if (c.passes) {
            EXPECT_NEAR(found[0].score, c.score, 1e-4) << c.raw;
        }
    }
}

TEST(ConvertToDetections, ThresholdIsInclusive) {
    RawOutputs raw;
    const auto anchors = getAnchors(AnchorOption{});
    std::vector<double> scores(kBoxes, 0.0);
    scores[3] = 0.8;
    // nextafter gives the largest double below 0.8, which must be dropped while 0.8 itself is
    // kept.
    scores[7] = std::nextafter(0.8, 0.0);
    const auto found = convertToDetections(raw.boxes, anchors, scores, std::vector<int>(kBoxes, 0), OptionsFace{});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].score, 0.8);
}

TEST(Process, DecodesBoxesAndKeypointsAroundTheAnchor) {
    RawOutputs raw;
    raw.scores[0] = 5;
    // Anchor 0 sits at (0.03125, 0.03125) with size 1, and offsets are divided by 256. Width 25.6
    // / 256 = 0.1 gives xMin = 0.03125 - 0.05 = -0.01875. Landmark 0 moves by 12.8 / 256 = 0.05 to
    // 0.08125, and landmark 5 moves by 256 / 256 = 1 to 1.03125.
    const float values[16] = {0, 0, 25.6f, 25.6f, 12.8f, -12.8f, 0, 0, 0, 0, 0, 0, 0, 0, 256, 256};
    std::copy(std::begin(values), std::end(values), raw.boxes.begin());
    const auto found = process(OptionsFace{}, raw.scores, raw.boxes, getAnchors(AnchorOption{}));
    ASSERT_EQ(found.size(), 1u);
    const Detection& d = found[0];
    EXPECT_NEAR(d.xMin, -0.01875, 1e-7);
    EXPECT_NEAR(d.yMin, -0.01875, 1e-7);
    EXPECT_NEAR(d.width, 0.1, 1e-7);
    EXPECT_NEAR(d.height, 0.1, 1e-7);
    ASSERT_EQ(d.landmarks.size(), 6u);
    EXPECT_NEAR(d.landmarks[0].x, 0.08125, 1e-7);
    EXPECT_NEAR(d.landmarks[0].y, -0.01875, 1e-7);
    EXPECT_NEAR(d.landmarks[1].x, 0.03125, 1e-7);
    EXPECT_NEAR(d.landmarks[5].x, 1.03125, 1e-7);
    EXPECT_NEAR(d.landmarks[5].y, 1.03125, 1e-7);
}

TEST(Process, OffsetsAreInPixelsOfTheModelsOwnInput) {
    // The same face from a 128-pixel model (the published short-range one) and a 256-pixel one.
    struct Case {
        int inputSize;
        float scale;
    };
    for (const Case c : {Case{256, 1.0f}, Case{128, 0.5f}}) {
        SCOPED_TRACE(c.inputSize);
        RawOutputs raw;
        raw.scores[0] = 5;
        const float values[16] = {0, 0, 25.6f, 25.6f, 12.8f, -12.8f, 0, 0, 0, 0, 0, 0, 0, 0, 256, 256};
        // A 128-pixel model reports the same face with offsets half as large, and its options
        // divide by 128, so both input sizes decode to the same numbers.
        for (int k = 0; k < 16; ++k) raw.boxes[k] = values[k] * c.scale;
        const OptionsFace options = Detector::optionsForInput(c.inputSize, c.inputSize);
        const auto found = process(options, raw.scores, raw.boxes, getAnchors(AnchorOption{}));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NEAR(found[0].xMin, -0.01875, 1e-6);
        EXPECT_NEAR(found[0].width, 0.1, 1e-6);
        EXPECT_NEAR(found[0].landmarks[0].x, 0.08125, 1e-6);
        EXPECT_NEAR(found[0].landmarks[5].y, 1.03125, 1e-6);
    }
    // The default options are those of a 256-pixel input.
    EXPECT_EQ(Detector::optionsForInput(256, 256).xScale, Detector::options().xScale);
}

TEST(Process, ShortOutputsAreAnError) {
    RawOutputs raw;
    const auto anchors = getAnchors(AnchorOption{});
    // One score short of 896, one box value short of 896 x 16, or no anchors at all must each
    // raise DetectorOutputError.
    std::vector<float> shortScores(kBoxes - 1);
    std::vector<float> shortBoxes(kBoxes * 16 - 1);
    EXPECT_THROW(process(OptionsFace{}, shortScores, raw.boxes, anchors), DetectorOutputError);
    EXPECT_THROW(process(OptionsFace{}, raw.scores, shortBoxes, anchors), DetectorOutputError);
    EXPECT_THROW(process(OptionsFace{}, raw.scores, raw.boxes, {}), DetectorOutputError);
}

TEST(OrigNms, RemovesOverlapsKeepingTheBestFirst) {
    const std::vector<Detection> input = {box(0.95, 0.1, 0.1, 0.3, 0.3), box(0.90, 0.12, 0.1, 0.32, 0.3),
                                          box(0.85, 0.6, 0.1, 0.8, 0.3)};
    // The first two boxes intersect in 0.18 x 0.2 = 0.036 over a union of 0.044, a ratio of about
    // 0.82, so the 0.90 box is dropped; the third box lies apart and stays.
    EXPECT_EQ(scoresOf(origNms(input, 256, 256)), (std::vector<double>{0.95, 0.85}));
    // Input order does not matter; best first.
    const std::vector<Detection> shuffled = {input[2], input[1], input[0]};
    EXPECT_EQ(scoresOf(origNms(shuffled, 256, 256)), (std::vector<double>{0.95, 0.85}));
    EXPECT_TRUE(origNms({}, 256, 256).empty());
}

TEST(OrigNms, EqualScoresKeepOnlyTheFirstInInputOrder) {
    Detection left = box(0.9, 0.0, 0.0, 0.1, 0.1);
    Detection right = box(0.9, 0.8, 0.8, 0.9, 0.9);
    const auto kept = origNms({left, right}, 256, 256);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].xMin, 0.0);

    // The added 0.95 box comes first; of the two 0.9 boxes, only the earlier one, left, remains.
    const auto withBetter = origNms({left, right, box(0.95, 0.4, 0.4, 0.5, 0.5)}, 256, 256);
    ASSERT_EQ(withBetter.size(), 2u);
    EXPECT_EQ(withBetter[0].score, 0.95);
    EXPECT_EQ(withBetter[1].xMin, 0.0);
}

TEST(OrigNms, OverlapOfExactlyPointThreeIsKept) {
    // Intersection 3, union 10 on a 1 x 1 image.
    const auto atLimit = origNms({box(0.9, 0, 0, 5, 1), box(0.8, 2, 0, 10, 1)}, 1, 1);
    EXPECT_EQ(atLimit.size(), 2u);
    // Starting the second box at 1.9 makes the intersection 3.1 over a union of 10, above 0.3, so
    // that box is dropped.
    const auto aboveLimit = origNms({box(0.9, 0, 0, 5, 1), box(0.8, 1.9, 0, 10, 1)}, 1, 1);
    EXPECT_EQ(aboveLimit.size(), 1u);
}

TEST(RemoveFixedFalseDetection, DropsOnlyTheLastMatch) {
    Detection match;
    match.xMin = 0.885;
    match.yMin = 0.024;
    match.width = 0.094;
    match.height = 0.086;
    Detection first = match, second = match, other = match;
    first.score = 1;
    second.score = 2;
    other.xMin = 0.5;
    std::vector<Detection> detections = {first, other, second};
    removeFixedFalseDetection(detections);
    // The first call removes only the last matching box, second; the next call removes first; once
    // only other is left, nothing more changes.
    EXPECT_EQ(scoresOf(detections), (std::vector<double>{1, 0}));
    removeFixedFalseDetection(detections);
    EXPECT_EQ(scoresOf(detections), (std::vector<double>{0}));
    removeFixedFalseDetection(detections);
    EXPECT_EQ(detections.size(), 1u);
}

}  // namespace
}  // namespace ekyc::sdk
