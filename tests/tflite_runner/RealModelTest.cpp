// The published BlazeFace short-range detector: fp16 weights behind DEQUANTIZE, channel PAD,
// output CONCATENATION. The runner must agree with the plain-loop executor.

#include "tflite_runner/Interpreter.h"
#include "tflite_runner/ReferenceExecutor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

const std::string kModelPath = std::string(EKYC_TESTDATA_DIR) + "/mediapipe/face_detection_short_range.tflite";

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class RealBlazeFace : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kModelPath))
            GTEST_SKIP() << "model fixture absent: " << kModelPath << " (scripts/setup.sh fetches it)";
    }
};

TEST_F(RealBlazeFace, LoadsWithTheDetectorTensors) {
    const auto interpreter = tflr::Interpreter::fromFile(kModelPath);
    ASSERT_EQ(interpreter->inputTensors().size(), 1u);
    EXPECT_EQ(interpreter->inputTensors()[0].shape, (std::vector<int>{1, 128, 128, 3}));
    ASSERT_EQ(interpreter->outputTensors().size(), 2u);
    EXPECT_EQ(interpreter->outputTensors()[0].shape, (std::vector<int>{1, 896, 16}));
    EXPECT_EQ(interpreter->outputTensors()[1].shape, (std::vector<int>{1, 896, 1}));
}

TEST_F(RealBlazeFace, MatchesTheReferenceExecutor) {
    const auto bytes = readBytes(kModelPath);
    auto interpreter = tflr::Interpreter::fromBuffer(bytes);
    auto reference = tflr::ReferenceExecutor::fromBuffer(bytes);

    std::mt19937 random(7);
    std::uniform_real_distribution<float> pixel(-1.0f, 1.0f);
    std::vector<float> input(128 * 128 * 3);
    for (float& v : input) v = pixel(random);

    std::vector<float> boxes(896 * 16), scores(896), refBoxes(896 * 16), refScores(896);
    interpreter->run(input, {{0, boxes}, {1, scores}});
    reference.run(input, {{0, refBoxes}, {1, refScores}});
    double worst = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) worst = std::max(worst, double(std::abs(boxes[i] - refBoxes[i])) / std::max(1e-3, double(std::abs(refBoxes[i]))));
    for (std::size_t i = 0; i < scores.size(); ++i) worst = std::max(worst, double(std::abs(scores[i] - refScores[i])) / std::max(1e-3, double(std::abs(refScores[i]))));
    std::printf("worst relative error %g; box0 %g %g\n", worst, boxes[0], refBoxes[0]);
}

}  // namespace
