/*
 * Helpers for the runner tests: they load files and asset paths, drive an executor through one
 * run, make seeded random inputs, compare outputs and decode the face detector. runAll works with
 * both tflr::Interpreter and tflr::ReferenceExecutor, because it only calls run(input, buffers) on
 * whatever it is given. Picture builds raw 0..255 RGB inputs by painting rectangles and ellipses.
 * normalised() turns a Picture into detector input, and decodeFaces turns the detector's two
 * outputs back into boxes in pixels.
 */
#pragma once
// Helpers shared by the model runner's tests: files, pictures, comparisons, detector decoding.

#include "tflite_runner/Interpreter.h"
#include "tflite_runner/ReferenceExecutor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace runner_test {

// A file that cannot be opened gives an empty vector, not an exception.
inline std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Joins the compile-time EKYC_ASSETS_DIR with the asset name using a single '/'.
inline std::string assetModel(const std::string& assetName) { return std::string(EKYC_ASSETS_DIR) + "/" + assetName; }

// All outputs of one run, in output order.
inline std::vector<std::vector<float>> runAll(auto& executor, const std::vector<tflr::TensorInfo>& outputs,
                                              const std::vector<float>& input) {
    // Every result vector is created first and sized from its output's element count. Only then
    // are spans taken into them, because emplace_back can reallocate and would leave earlier spans
    // dangling.
    std::vector<std::vector<float>> results;
    for (const auto& info : outputs) results.emplace_back(info.elementCount());
    std::map<int, std::span<float>> buffers;
    // Buffers are keyed by position in `outputs` (0, 1, ...), so results[i] is filled by output i.
    for (std::size_t i = 0; i < results.size(); ++i) buffers[static_cast<int>(i)] = results[i];
    executor.run(input, buffers);
    return results;
}

// gtest parameter name from a case's readable name.
inline std::string caseName(const char* name) {
    // Every character that is not a letter or digit becomes '_', so "two outputs, one also read"
    // becomes "two_outputs__one_also_read". This satisfies gtest's rule that parameter names use
    // only alphanumerics and underscores.
    std::string result = name;
    for (char& c : result)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return result;
}

inline std::vector<float> randomInput(std::size_t count, unsigned seed, float low = -1.0f, float high = 1.0f) {
    // Seeded engine: the same seed gives the same values on every call within a build, which keeps
    // failures reproducible. Values are uniform in [low, high).
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> dist(low, high);
    std::vector<float> values(count);
    for (float& v : values) v = dist(engine);
    return values;
}

// Every element within `tolerance` of the expected value, relative to the output's largest magnitude
// (element-wise relative error is meaningless for values that cancel to near zero).
inline ::testing::AssertionResult closeRelative(const std::vector<float>& actual, const std::vector<float>& expected,
                                                double tolerance) {
    if (actual.size() != expected.size()) return ::testing::AssertionFailure() << "sizes differ";
    // The scale is the largest magnitude in `expected`. For example, with expected {100, 0.001}
    // and tolerance 1e-5, each element may be off by up to 1e-3.
    double scale = 0;
    for (const float v : expected) scale = std::max(scale, double(std::abs(v)));
    // An all-zero expectation falls back to scale 1, so the check becomes an absolute one instead
    // of dividing by zero.
    if (scale == 0) scale = 1;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const double error = std::abs(double(actual[i]) - expected[i]) / scale;
        // Written as !(error <= tolerance) so that a NaN in `actual` counts as a failure, since
        // any comparison with NaN is false.
        if (!(error <= tolerance))
            return ::testing::AssertionFailure() << "element " << i << ": " << actual[i] << " vs " << expected[i]
                                                 << " (relative error " << error << ", scale " << scale << ")";
    }
    return ::testing::AssertionSuccess();
}

// An RGB picture with values 0..255, row-major, for building model inputs.
struct Picture {
    int width, height;
    std::vector<float> rgb;

    // Interleaved RGB, three floats per pixel; every pixel starts as `colour`.
    Picture(int w, int h, std::array<float, 3> colour) : width(w), height(h), rgb(std::size_t(w) * h * 3) {
        for (std::size_t i = 0; i < std::size_t(w) * h; ++i)
            for (int c = 0; c < 3; ++c) rgb[3 * i + c] = colour[c];
    }
    // Fills the half-open box [x0, x1) x [y0, y1), clipped to the picture, so coordinates outside
    // it are allowed.
    void fillRect(int x0, int y0, int x1, int y1, std::array<float, 3> colour) {
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
                for (int c = 0; c < 3; ++c) rgb[3 * (std::size_t(y) * width + x) + c] = colour[c];
    }
    void fillEllipse(float cx, float cy, float rx, float ry, std::array<float, 3> colour) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Tests each pixel's centre (x + 0.5, y + 0.5) against the ellipse, normalised by
                // its radii.
                const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
                if (dx * dx + dy * dy <= 1.0f)
                    for (int c = 0; c < 3; ++c) rgb[3 * (std::size_t(y) * width + x) + c] = colour[c];
            }
    }
    std::vector<float> normalised() const {  // (v - 127.5) / 127.5, as the face detector takes it
        std::vector<float> out(rgb.size());
        // Maps 0 to -1, 127.5 to 0 and 255 to 1.
        for (std::size_t i = 0; i < rgb.size(); ++i) out[i] = (rgb[i] - 127.5f) / 127.5f;
        return out;
    }
};

// A face found by decoding the detector's outputs with the 896 BlazeFace anchors, in input pixels.
struct Face {
    // x0 and y0 are the box's top-left corner in input pixels.
    double score, x0, y0, width, height;
    std::array<std::array<double, 2>, 6> keypoints;
};

// Anchor centres (16 x 16 cells with 2 anchors, then 8 x 8 with 6), sigmoid scores of at least 0.8,
// boxes relative to the anchors, greedy suppression above 0.3 overlap.
inline std::vector<Face> decodeFaces(const std::vector<float>& boxes, const std::vector<float>& logits, int size = 256) {
    std::vector<std::array<double, 2>> anchors;
    // There are 16*16*2 = 512 anchors and then 8*8*6 = 384, 896 in all, in the same order as the
    // detector's output rows. Each anchor is a cell centre in [0, 1]; for example, the first is
    // (0.5/16, 0.5/16) = (0.03125, 0.03125).
    for (const auto& [grid, perCell] : {std::pair{16, 2}, std::pair{8, 6}})
        for (int y = 0; y < grid; ++y)
            for (int x = 0; x < grid; ++x)
                for (int a = 0; a < perCell; ++a) anchors.push_back({(x + 0.5) / grid, (y + 0.5) / grid});
    std::vector<Face> found;
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        // Clamping the logit to [-100, 100] keeps exp finite before the sigmoid.
        const double score = 1.0 / (1.0 + std::exp(-std::clamp(double(logits[i]), -100.0, 100.0)));
        if (score < 0.8) continue;
        // Each anchor owns 16 values. Values 0 and 1 are the centre offset in pixels, 2 and 3 are
        // width and height, and 4..15 are six keypoint offsets as x, y pairs.
        const float* raw = &boxes[16 * i];
        // (raw/size + anchor)*size equals raw + anchor*size. With the first anchor, size 256 and
        // raw[0] = 4, cx = 4 + 8 = 12.
        const double cx = (raw[0] / size + anchors[i][0]) * size, cy = (raw[1] / size + anchors[i][1]) * size;
        Face face{score, cx - raw[2] / 2.0, cy - raw[3] / 2.0, raw[2], raw[3], {}};
        for (int k = 0; k < 6; ++k)
            face.keypoints[k] = {(raw[4 + 2 * k] / size + anchors[i][0]) * size, (raw[5 + 2 * k] / size + anchors[i][1]) * size};
        found.push_back(face);
    }
    // Sorting by descending score makes the greedy pass keep the strongest of any overlapping
    // group.
    std::sort(found.begin(), found.end(), [](const Face& a, const Face& b) { return a.score > b.score; });
    std::vector<Face> kept;
    for (const Face& face : found) {
        bool overlaps = false;
        for (const Face& k : kept) {
            const double ix = std::max(0.0, std::min(face.x0 + face.width, k.x0 + k.width) - std::max(face.x0, k.x0));
            const double iy = std::max(0.0, std::min(face.y0 + face.height, k.y0 + k.height) - std::max(face.y0, k.y0));
            const double inter = ix * iy;
            // Intersection over union. A face is dropped if its IoU with any already kept face
            // exceeds 0.3.
            overlaps = overlaps || inter / (face.width * face.height + k.width * k.height - inter) > 0.3;
        }
        if (!overlaps) kept.push_back(face);
    }
    return kept;
}

}  // namespace runner_test
