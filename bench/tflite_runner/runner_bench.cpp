// Times each stand-in model, the full-size random-weight models and the published BlazeFace model on
// the runner (one thread, as the capture workers use it), on the reference executor, and as a
// hand-built XNNPACK graph of the same model; prints the runner's time against the hand-built one.

#include "GraphReplay.h"
#include "HandBuiltXnn.h"
#include "model_writer/Models.h"
#include "tflite_runner/Interpreter.h"
#include "tflite_runner/ReferenceExecutor.h"

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

struct ModelFile {
    std::string label;
    std::string path;
};

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// CPU time of this thread: on a busy machine, time spent descheduled does not count.
double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double millisecondsOf(const std::function<void()>& action) {
    const double start = threadMilliseconds();
    action();
    return threadMilliseconds() - start;
}

// The quickest batch: the least disturbed by whatever else the machine runs.
double best(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

void benchmark(const ModelFile& model) {
    const auto bytes = readFile(model.path);
    auto interpreter = tflr::Interpreter::fromBuffer(bytes);
    auto graph = std::make_shared<const tflr::Graph>(tflr::loadGraph(bytes));
    tflr::ReferenceExecutor reference(graph);
    const mw::Network network = replayGraph(*graph);
    HandBuiltXnn hand(network);

    std::mt19937 random(1);
    std::uniform_real_distribution<float> pixel(-1.0f, 1.0f);
    std::vector<float> input(interpreter->inputTensors()[0].elementCount());
    for (float& v : input) v = pixel(random);
    std::copy(input.begin(), input.end(), hand.input().begin());

    std::vector<std::vector<float>> outputs;
    for (const auto& info : interpreter->outputTensors()) outputs.emplace_back(info.elementCount());
    // The capture library hands over a new input and new output buffers for every picture.
    std::vector<std::vector<float>> inputs(3, input);
    std::size_t turn = 0;
    auto runRunner = [&] {
        std::vector<std::vector<float>> fresh;
        for (const auto& o : outputs) fresh.emplace_back(o.size());
        std::map<int, std::span<float>> buffers;
        for (std::size_t i = 0; i < fresh.size(); ++i) buffers[static_cast<int>(i)] = fresh[i];
        interpreter->run(inputs[turn++ % inputs.size()], buffers);
        outputs = std::move(fresh);
    };

    // Warm up, then alternate batches of the runner and the hand-built graph so both see the same machine.
    for (int i = 0; i < 5; ++i) {
        runRunner();
        hand.invoke();
    }
    const double once = millisecondsOf(runRunner);
    const int perBatch = std::clamp(static_cast<int>(20.0 / std::max(once, 1e-3)), 1, 200);
    std::vector<double> runnerTimes, handTimes;
    for (int batch = 0; batch < 25; ++batch) {
        runnerTimes.push_back(millisecondsOf([&] { for (int i = 0; i < perBatch; ++i) runRunner(); }) / perBatch);
        handTimes.push_back(millisecondsOf([&] { for (int i = 0; i < perBatch; ++i) hand.invoke(); }) / perBatch);
    }
    double difference = 0;
    for (std::size_t o = 0; o < outputs.size(); ++o)
        for (std::size_t i = 0; i < outputs[o].size(); ++i)
            difference = std::max(difference, double(std::abs(outputs[o][i] - hand.output(static_cast<int>(o))[i])));

    std::vector<double> referenceTimes;
    std::vector<std::vector<float>> expected = outputs;
    for (int i = 0; i < 3; ++i)
        referenceTimes.push_back(millisecondsOf([&] {
            std::map<int, std::span<float>> buffers;
            for (std::size_t o = 0; o < expected.size(); ++o) buffers[static_cast<int>(o)] = expected[o];
            reference.run(input, buffers);
        }));

    const double runnerMs = best(runnerTimes), handMs = best(handTimes);
    std::printf("%-44s %10.3f %12.2f %12.3f %10.2fx   %.1e\n", model.label.c_str(), runnerMs, best(referenceTimes),
                handMs, runnerMs / handMs, difference);
}

}  // namespace

int main() {
    const std::string assets = std::string(EKYC_ASSETS_DIR) + "/";
    const std::string generated = std::string(EKYC_GENERATED_MODELS_DIR) + "/";
    const std::vector<ModelFile> models = {
        {"stand-in face detector 256", assets + mw::kFaceDetectorAsset},
        {"stand-in card classifier 224", assets + mw::kCardClassifierAsset},
        {"stand-in liveness classifier 224", assets + mw::kLivenessClassifierAsset},
        {"MobileNetV2 1.0 224, 26 classes (random)", generated + "mobilenetv2_1.0_224_26classes.tflite"},
        {"MobileNetV2 0.25 224, 6 classes (random)", generated + "mobilenetv2_0.25_224_6classes.tflite"},
        {"BlazeFace-shaped 256, fp16 (random)", generated + "blazeface_256_fp16.tflite"},
        {"BlazeFace short-range 128 (published)", std::string(EKYC_TESTDATA_DIR) + "/mediapipe/face_detection_short_range.tflite"},
    };
    std::printf("%-44s %10s %12s %12s %11s   %s\n", "model (1 thread, best CPU ms per run)", "runner", "reference",
                "hand-built", "runner/hand", "max |runner - hand|");
    for (const ModelFile& model : models) {
        if (!std::filesystem::exists(model.path)) {
            std::printf("%-44s absent: %s\n", model.label.c_str(), model.path.c_str());
            continue;
        }
        benchmark(model);
    }
    return 0;
}
