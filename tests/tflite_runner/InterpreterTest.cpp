// The interpreter operations the capture library relies on: creation from an asset, the run contract
// (one input, a map of output buffers checked against the outputs), repeated runs, the worker handle.

#include "RunnerTestSupport.h"
#include "model_writer/Models.h"
#include "model_writer/Network.h"
#include "model_writer/TfliteWriter.h"

#include <cstdlib>
#include <thread>

namespace {

using namespace runner_test;

// input [1,2,3,2] -> relu (output 0) -> logistic (output 1); and a reshape of the input (output 2)
std::vector<std::uint8_t> threeOutputModel() {
    // Output 0 is relu, output 1 is logistic of relu, and output 2 is the input flattened to 12
    // values, so outputs can be checked against the input directly.
    mw::NetBuilder net;
    const int x = net.input({1, 2, 3, 2});
    const int relu = net.relu(x);
    net.output(relu, "relu");
    net.output(net.logistic(relu), "logistic");
    net.output(net.reshape(x, {12}), "flat");
    return mw::writeTflite(net.take());
}

TEST(Interpreter, ReportsTensorNamesShapesAndTypes) {
    const auto interpreter = tflr::Interpreter::fromBuffer(threeOutputModel());
    ASSERT_EQ(interpreter->inputTensors().size(), 1u);
    EXPECT_EQ(interpreter->inputTensors()[0].shape, (std::vector<int>{1, 2, 3, 2}));
    // 1 x 2 x 3 x 2 = 12 float32 values of 4 bytes each make 48 bytes.
    EXPECT_EQ(interpreter->inputTensors()[0].byteSize(), 48u);
    ASSERT_EQ(interpreter->outputTensors().size(), 3u);
    EXPECT_EQ(interpreter->outputTensors()[1].name, "logistic");
    EXPECT_EQ(interpreter->outputTensors()[2].shape, (std::vector<int>{12}));
    EXPECT_EQ(interpreter->outputTensors()[2].type, tflr::TensorType::Float32);
}

TEST(Interpreter, FillsOnlyTheRequestedOutputs) {
    auto interpreter = tflr::Interpreter::fromBuffer(threeOutputModel());
    const std::vector<float> input = {-1, 2, -3, 4, 0, 6, 1, -1, 1, -1, 1, -1};
    // Both buffers start at -7, a value no output can produce, so a buffer the run leaves
    // untouched is easy to tell apart.
    std::vector<float> flat(12, -7.0f), logistic(12, -7.0f);
    // Only output 2 is passed, so only flat may be written; the second run then fills logistic
    // alone from the same interpreter.
    interpreter->run(input, {{2, flat}});
    EXPECT_EQ(flat, input);
    interpreter->run(input, {{1, logistic}});
    // Logistic reads the relu output, so a negative input gives sigmoid(0) = 0.5 rather than
    // sigmoid(-1).
    EXPECT_FLOAT_EQ(logistic[0], 0.5f);  // relu(-1) = 0
    EXPECT_NEAR(logistic[1], 1.0 / (1.0 + std::exp(-2.0)), 1e-6);
}

TEST(Interpreter, NewBuffersAndNewInputsOnEveryRun) {
    auto interpreter = tflr::Interpreter::fromBuffer(threeOutputModel());
    for (int run = 0; run < 4; ++run) {
        const auto input = randomInput(12, run);
        std::vector<float> relu(12), flat(12);  // fresh buffers each time, as the capture library makes them
        interpreter->run(input, {{0, relu}, {2, flat}});
        for (std::size_t i = 0; i < 12; ++i) {
            EXPECT_EQ(relu[i], std::max(0.0f, input[i]));
            EXPECT_EQ(flat[i], input[i]);
        }
    }
}

TEST(Interpreter, ConcatenatedOutputIsRightWhetherOrNotItWasAskedForBefore) {
    mw::NetBuilder net;
    const int x = net.input({1, 4, 2});
    net.output(net.relu(x), "relu");
    // Concatenating two [1,4,2] tensors on axis 1 gives [1,8,2], 16 values: the first 8 are
    // logistic(x), the last 8 are relu(-x), which is built by multiplying by the constant -1.
    net.output(net.concatenation({net.logistic(x), net.relu(net.mul(x, net.constant({1}, {-1.0f})))}, 1), "both");
    auto interpreter = tflr::Interpreter::fromBuffer(mw::writeTflite(net.take()));
    const std::vector<float> input = {-2, -1, 0, 1, 2, 3, 4, 5};
    for (int run = 0; run < 3; ++run) {
        std::vector<float> relu(8), both(16, -9.0f);
        // The middle run leaves out the concatenated output, so run 2 checks that it is still
        // computed correctly after a run that did not ask for it.
        if (run == 1) {
            interpreter->run(input, {{0, relu}});
            continue;
        }
        interpreter->run(input, {{0, relu}, {1, both}});
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_NEAR(both[i], 1.0 / (1.0 + std::exp(-input[i])), 1e-6) << run;
            // With relu(-x), input -2 gives 2 and input 3 gives 0, so the second half holds the
            // negative inputs flipped and zeros elsewhere.
            EXPECT_EQ(both[8 + i], std::max(0.0f, -input[i])) << run;
        }
    }
}

// The caller's input is read in place unless it ends right at a page boundary (XNNPACK may read a
// few bytes past it); both ways give the same answer, also for an output that copies the input.
TEST(Interpreter, InputEndingAtAPageBoundaryGivesTheSameAnswer) {
    mw::NetBuilder net;
    const int x = net.input({1, 8, 8, 4});
    // Three 3x3 filters over the 4 input channels with same padding give an [1,8,8,3] output, the
    // 192 values of conv below.
    net.output(net.conv2d(x, net.constant({3, 3, 3, 4}, randomInput(108, 5)), -1, 1, mw::Padding::Same), "conv");
    // Concatenating on the channel axis gives 8 channels per pixel: the 4 input values followed by
    // their relu, 512 values in all.
    net.output(net.concatenation({x, net.relu(x)}, 3), "both");
    auto interpreter = tflr::Interpreter::fromBuffer(mw::writeTflite(net.take()));
    const auto values = randomInput(256, 6);

    constexpr std::size_t kPage = 4096;
    auto* block = static_cast<float*>(std::aligned_alloc(kPage, 2 * kPage));
    ASSERT_NE(block, nullptr);
    // A page holds 4096 / 4 = 1024 floats; starting at 1024 - 256 = 768 makes the 256th value end
    // exactly at byte 4096.
    float* atPageEnd = block + kPage / sizeof(float) - values.size();  // last element ends the first page
    // Starting 64 floats earlier leaves 256 bytes of the page after the input, so this run takes
    // the in-place path.
    float* midPage = block + kPage / sizeof(float) - values.size() - 64;
    std::vector<std::vector<float>> answers;
    for (float* place : {atPageEnd, midPage}) {
        std::copy(values.begin(), values.end(), place);
        // runAll gets a copy of the values in a separate vector, giving the answer of an input
        // that is not placed at a page edge.
        answers.push_back(runAll(*interpreter, interpreter->outputTensors(), std::vector<float>(place, place + 256))[0]);
        std::vector<float> conv(192), both(512);
        // The span points straight into the placed block, so this run reads the caller's memory
        // where it lies.
        interpreter->run({place, values.size()}, {{0, conv}, {1, both}});
        // Both placements are compared with the first answer, so the page-end run and the mid-page
        // run must agree with each other.
        EXPECT_EQ(conv, answers.front());
        // The first pixel of the concatenation starts with the 4 input values unchanged, which
        // checks the output that copies the input.
        EXPECT_TRUE(std::equal(values.begin(), values.begin() + 4, both.begin()));
    }
    std::free(block);
}

TEST(Interpreter, MisuseIsAClearError) {
    auto interpreter = tflr::Interpreter::fromBuffer(threeOutputModel());
    const std::vector<float> input(12);
    std::vector<float> right(12), wrong(11);
    // Each case pairs a wrong call with the text its ModelError must contain; a call that does not
    // throw is reported as a failure.
    struct Case { const char* what; std::vector<float> input; std::map<int, std::span<float>> outputs; const char* message; };
    const Case cases[] = {
        {"short input", std::vector<float>(11), {{0, right}}, "input has 11 values; the model takes 12"},
        {"short output", input, {{0, wrong}}, "output 0 buffer has 11 values; the output has 12"},
        {"unknown output", input, {{3, right}}, "output 3 does not exist"},
        {"negative output", input, {{-1, right}}, "output -1 does not exist"},
    };
    for (const Case& c : cases) {
        try {
            interpreter->run(c.input, c.outputs);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const tflr::ModelError& error) {
            EXPECT_THAT(error.what(), ::testing::HasSubstr(c.message)) << c.what;
        }
    }
}

TEST(Interpreter, LoadsAnAssetByItsName) {
    const auto interpreter = tflr::Interpreter::fromAsset(EKYC_ROOT, mw::kCardClassifierAsset);
    EXPECT_EQ(interpreter->outputTensors()[0].elementCount(), 26u);
}

TEST(Interpreter, AssetNamesStayInsideTheAssetFolder) {
    // A parent step, a path that climbs out after entering models, an absolute path and an empty
    // name are all refused.
    for (const char* name : {"../CMakeLists.txt", "models/../../CMakeLists.txt", "/etc/passwd", ""})
        EXPECT_THROW(tflr::Interpreter::fromAsset(EKYC_ROOT, name), tflr::ModelError) << name;
}

TEST(Interpreter, FailedCreationIsReportedAsTheCaptureLibraryPrintsIt) {
    std::vector<std::string> printed;
    const auto interpreter = tflr::Interpreter::fromAssetOrReport(
        EKYC_ROOT, "models/missing.tflite", [&](const std::string& line) { printed.push_back(line); });
    // A failed creation returns null instead of throwing and prints exactly one line through the
    // given callback.
    EXPECT_EQ(interpreter, nullptr);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_THAT(printed[0], ::testing::StartsWith("Error while creating interpreter: cannot open model file "));
    EXPECT_THAT(printed[0], ::testing::HasSubstr("missing.tflite"));

    printed.clear();
    // A successful creation prints nothing, which is why printed is cleared before this call.
    EXPECT_NE(tflr::Interpreter::fromAssetOrReport(EKYC_ROOT, mw::kFaceDetectorAsset,
                                                   [&](const std::string& line) { printed.push_back(line); }),
              nullptr);
    EXPECT_TRUE(printed.empty());
}

TEST(Interpreter, ThreadCountOutsideItsRangeIsRejected) {
    // Zero threads is outside the accepted range, so creation fails instead of running.
    EXPECT_THROW(tflr::Interpreter::fromBuffer(threeOutputModel(), {.numThreads = 0}), tflr::ModelError);
}

TEST(Interpreter, AWorkerRunsItThroughTheHandleOfItsAddress) {
    auto owner = tflr::Interpreter::fromAsset(EKYC_ROOT, mw::kLivenessClassifierAsset);
    // The interpreter is passed to the worker only as an integer address, and the worker turns it
    // back into a handle.
    const std::uintptr_t address = tflr::InterpreterRef(owner.get()).address();
    std::vector<float> fromWorker(6), fromHere(6);
    const std::vector<float> picture(224 * 224 * 3, 128.0f);
    std::thread worker([&] {
        const auto handle = tflr::InterpreterRef::fromAddress(address);
        ASSERT_TRUE(handle);
        handle->run(picture, {{0, fromWorker}});
    });
    // The worker is joined before the owner runs, so the two runs never overlap and their results
    // can be compared exactly.
    worker.join();
    owner->run(picture, {{0, fromHere}});
    EXPECT_EQ(fromWorker, fromHere);
    // A default-constructed handle refers to no interpreter and tests false.
    EXPECT_FALSE(tflr::InterpreterRef());
}

}  // namespace
