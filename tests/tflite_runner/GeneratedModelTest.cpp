// The full-size random-weight models written at build time (MobileNetV2-shaped classifiers with PAD,
// MEAN, FULLY_CONNECTED and SOFTMAX; a BlazeFace-shaped detector with fp16 weights) must agree with
// the plain-loop executor.

#include "RunnerTestSupport.h"

#include <filesystem>

namespace {

using namespace runner_test;

class GeneratedModel : public ::testing::TestWithParam<const char*> {};

TEST_P(GeneratedModel, MatchesTheReferenceExecutor) {
    const std::string path = std::string(EKYC_GENERATED_MODELS_DIR) + "/" + GetParam();
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " is written by the full_size_models target";
    const auto bytes = readFile(path);
    auto interpreter = tflr::Interpreter::fromBuffer(bytes);
    auto reference = tflr::ReferenceExecutor::fromBuffer(bytes);
    const auto input = randomInput(interpreter->inputTensors()[0].elementCount(), 3);
    const auto actual = runAll(*interpreter, interpreter->outputTensors(), input);
    const auto expected = runAll(reference, interpreter->outputTensors(), input);
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_TRUE(closeRelative(actual[i], expected[i], 1e-4)) << i;
}

INSTANTIATE_TEST_SUITE_P(FullSize, GeneratedModel,
                         ::testing::Values("mobilenetv2_1.0_224_26classes.tflite",
                                           "mobilenetv2_0.25_224_6classes.tflite", "blazeface_256_fp16.tflite"));

}  // namespace
