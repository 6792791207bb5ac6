// The published BlazeFace short-range detector (fp16 weights behind DEQUANTIZE, channel PAD, output
// CONCATENATION) must load and agree with the plain-loop executor.

#include "RunnerTestSupport.h"

#include <filesystem>

namespace {

using namespace runner_test;

// Built from the compile-time EKYC_TESTDATA_DIR.
const std::string kModelPath = std::string(EKYC_TESTDATA_DIR) + "/mediapipe/face_detection_short_range.tflite";

class RealBlazeFace : public ::testing::Test {
protected:
    // Each test is skipped, not failed, when the file is absent, and the message says how to fetch
    // it.
    void SetUp() override {
        if (!std::filesystem::exists(kModelPath))
            GTEST_SKIP() << "model fixture absent: " << kModelPath << " (scripts/setup.sh fetches it with npm)";
    }
};

// Checks one float input of 1 x 128 x 128 x 3, then two outputs in this order with these names and
// shapes.
TEST_F(RealBlazeFace, LoadsWithTheDetectorTensors) {
    const auto interpreter = tflr::Interpreter::fromFile(kModelPath);
    ASSERT_EQ(interpreter->inputTensors().size(), 1u);
    EXPECT_EQ(interpreter->inputTensors()[0].shape, (std::vector<int>{1, 128, 128, 3}));
    EXPECT_EQ(interpreter->inputTensors()[0].type, tflr::TensorType::Float32);
    ASSERT_EQ(interpreter->outputTensors().size(), 2u);
    EXPECT_EQ(interpreter->outputTensors()[0].name, "regressors");
    EXPECT_EQ(interpreter->outputTensors()[0].shape, (std::vector<int>{1, 896, 16}));
    EXPECT_EQ(interpreter->outputTensors()[1].name, "classificators");
    EXPECT_EQ(interpreter->outputTensors()[1].shape, (std::vector<int>{1, 896, 1}));
}

// The reference executor is built once and reused. The interpreter is rebuilt for each thread
// count and run on two seeds with inputs in [-1, 1). The tolerance, 1e-4, is looser than the
// single-operator tests' 1e-5.
TEST_F(RealBlazeFace, MatchesTheReferenceExecutorOnOneAndFourThreads) {
    const auto bytes = readFile(kModelPath);
    auto reference = tflr::ReferenceExecutor::fromBuffer(bytes);
    for (const int threads : {1, 4}) {
        // numThreads is set through a designated initializer of the load options.
        auto interpreter = tflr::Interpreter::fromBuffer(bytes, {.numThreads = threads});
        for (const unsigned seed : {1u, 2u}) {
            const auto input = randomInput(128 * 128 * 3, seed);
            const auto actual = runAll(*interpreter, interpreter->outputTensors(), input);
            const auto expected = runAll(reference, interpreter->outputTensors(), input);
            for (std::size_t i = 0; i < actual.size(); ++i)
                EXPECT_TRUE(closeRelative(actual[i], expected[i], 1e-4)) << "output " << i << ", threads " << threads;
        }
    }
}

}  // namespace
