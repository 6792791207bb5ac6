#pragma once
// Scripted stand-ins for the three models, handed to the capture library through its model factory.
// Runs happen on the worker threads; everything shared with the test is locked.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <utility>
#include <vector>

#include <tflite_runner/Interpreter.h>

#include "ekyc_sdk/ai_service/detector.h"
#include "ekyc_sdk/ai_service/model_loader.h"
#include "ekyc_sdk/ai_service/util_face.h"

namespace ekyc::sdk::test {

// A face to put into the detector's raw outputs, in fractions of the image.
struct FakeFace {
    double cx = 0.5, cy = 0.5, w = 0.6, h = 0.6;
    float rawScore = 10;  // equal scores would suppress each other
    // Right eye, left eye, nose, mouth, right ear, left ear.
    std::vector<std::pair<double, double>> keypoints = {{0.4, 0.4}, {0.6, 0.4}, {0.5, 0.5},
                                                        {0.5, 0.65}, {0.25, 0.45}, {0.75, 0.45}};
};

class FakeInterpreter : public tflr::Interpreter {
public:
    using Behaviour = std::function<void(std::span<const float> input, std::vector<std::span<float>>& outputs)>;

    FakeInterpreter(std::vector<int> inputShape, std::vector<std::vector<int>> outputShapes) {
        inputs_.push_back({"input", std::move(inputShape), tflr::TensorType::Float32});
        for (auto& shape : outputShapes) outputs_.push_back({"output", std::move(shape), tflr::TensorType::Float32});
    }

    const std::vector<tflr::TensorInfo>& inputTensors() const override { return inputs_; }
    const std::vector<tflr::TensorInfo>& outputTensors() const override { return outputs_; }

    void run(std::span<const float> input, const std::map<int, std::span<float>>& outputs) override {
        Behaviour behaviour;
        {
            std::unique_lock lock(mutex_);
            ++runs_;
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            threadNames_.push_back(name);
            lastInput_.assign(input.begin(), input.end());
            if (keepInputs_) recordedInputs_.push_back(lastInput_);
            changed_.notify_all();
            changed_.wait(lock, [this] { return !held_; });
            behaviour = behaviour_;
        }
        if (input.size() != inputs_[0].elementCount()) throw tflr::ModelError("input size mismatch");
        std::vector<std::span<float>> spans;
        for (const auto& [index, span] : outputs) {
            if (span.size() != outputs_.at(index).elementCount()) throw tflr::ModelError("output size mismatch");
            spans.push_back(span);
        }
        if (behaviour) behaviour(input, spans);
    }

    void setBehaviour(Behaviour behaviour) {
        std::lock_guard lock(mutex_);
        behaviour_ = std::move(behaviour);
    }
    // While held, runs wait inside the model, keeping their request in flight.
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    int runs() const {
        std::lock_guard lock(mutex_);
        return runs_;
    }
    std::vector<std::string> threadNames() const {
        std::lock_guard lock(mutex_);
        return threadNames_;
    }
    std::vector<float> lastInput() const {
        std::lock_guard lock(mutex_);
        return lastInput_;
    }
    // Every input from now on, in run order; taking them empties the record.
    void keepInputs() {
        std::lock_guard lock(mutex_);
        keepInputs_ = true;
    }
    std::vector<std::vector<float>> takeInputs() {
        std::lock_guard lock(mutex_);
        return std::exchange(recordedInputs_, {});
    }

private:
    std::vector<tflr::TensorInfo> inputs_, outputs_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Behaviour behaviour_;
    bool held_ = false;
    int runs_ = 0;
    std::vector<std::string> threadNames_;
    std::vector<float> lastInput_;
    bool keepInputs_ = false;
    std::vector<std::vector<float>> recordedInputs_;
};

// Writes faces into raw detector outputs (boxes, scores), each at its nearest 16 x 16 anchor, with offsets in
// pixels of a model input of `width` x `height`.
inline void writeFaces(const std::vector<FakeFace>& faces, std::span<float> boxes, std::span<float> scores,
                       double width = 256, double height = 256) {
    std::fill(boxes.begin(), boxes.end(), 0.0f);
    std::fill(scores.begin(), scores.end(), -20.0f);
    static const std::vector<Anchor> anchors = getAnchors(AnchorOption{});
    for (const FakeFace& face : faces) {
        const int col = std::clamp(static_cast<int>(face.cx * 16), 0, 15);
        const int row = std::clamp(static_cast<int>(face.cy * 16), 0, 15);
        const int i = 2 * (row * 16 + col);
        const Anchor& a = anchors[i];
        float* raw = boxes.data() + 16 * i;
        raw[0] = static_cast<float>((face.cx - a.xCenter) * width);
        raw[1] = static_cast<float>((face.cy - a.yCenter) * height);
        raw[2] = static_cast<float>(face.w * width);
        raw[3] = static_cast<float>(face.h * height);
        for (int k = 0; k < 6; ++k) {
            raw[4 + 2 * k] = static_cast<float>((face.keypoints[k].first - a.xCenter) * width);
            raw[5 + 2 * k] = static_cast<float>((face.keypoints[k].second - a.yCenter) * height);
        }
        scores[i] = face.rawScore;
    }
}

// A detector whose runs take their faces from a script: run n gets entry n (full frame, then crop, ...).
class FakeDetector : public FakeInterpreter {
public:
    explicit FakeDetector(std::vector<int> inputShape = {1, 16, 16, 3})
        : FakeInterpreter(std::move(inputShape), {{1, 896, 16}, {1, 896, 1}}) {
        setBehaviour([this](std::span<const float>, std::vector<std::span<float>>& outputs) {
            std::vector<FakeFace> faces;
            {
                std::lock_guard lock(scriptMutex_);
                if (failures_ > 0) {
                    --failures_;
                    throw tflr::ModelError("scripted inference failure");
                }
                if (!script_.empty()) {
                    faces = script_.front();
                    script_.pop_front();
                }
            }
            const std::vector<int>& shape = inputTensors()[0].shape;
            writeFaces(faces, outputs[0], outputs[1], shape[2], shape[1]);
        });
    }
    // One detection request: faces in the full frame, then faces in the crop.
    void expectRequest(std::vector<FakeFace> full, std::vector<FakeFace> inCrop) {
        std::lock_guard lock(scriptMutex_);
        script_.push_back(std::move(full));
        script_.push_back(std::move(inCrop));
    }

    // The next `runs` runs fail.
    void failNext(int runs) {
        std::lock_guard lock(scriptMutex_);
        failures_ = runs;
    }

private:
    std::mutex scriptMutex_;
    int failures_ = 0;
    std::deque<std::vector<FakeFace>> script_;
};

// A classifier that answers fixed scores.
class FakeClassifier : public FakeInterpreter {
public:
    explicit FakeClassifier(int classes, std::vector<int> inputShape = {1, 8, 8, 3})
        : FakeInterpreter(std::move(inputShape), {{1, classes}}) {
        answer(0);
    }
    void answer(std::vector<float> scores) {
        setBehaviour([scores](std::span<const float>, std::vector<std::span<float>>& outputs) {
            if (outputs[0].size() != scores.size()) throw tflr::ModelError("scripted scores do not fit");
            std::copy(scores.begin(), scores.end(), outputs[0].begin());
        });
    }
    // One-hot scores for class `index`.
    void answer(int index) {
        std::vector<float> scores(outputTensors()[0].elementCount(), 0.0f);
        scores.at(index) = 1.0f;
        answer(scores);
    }
    void fail() {
        setBehaviour([](std::span<const float>, std::vector<std::span<float>>&) {
            throw tflr::ModelError("scripted inference failure");
        });
    }
};

// Hands the fakes out by asset name (each once); the test keeps plain pointers to steer them.
struct FakeModels {
    FakeDetector* detector = nullptr;
    FakeClassifier* faceLiveness = nullptr;
    FakeClassifier* card = nullptr;
    std::map<std::string, std::unique_ptr<tflr::Interpreter>> byAsset;

    explicit FakeModels(int livenessClasses = 5) {
        auto d = std::make_unique<FakeDetector>();
        auto f = std::make_unique<FakeClassifier>(livenessClasses);
        auto c = std::make_unique<FakeClassifier>(26);
        detector = d.get();
        faceLiveness = f.get();
        card = c.get();
        byAsset[kFaceDetectionModel] = std::move(d);
        byAsset[kFaceLivenessModel] = std::move(f);
        byAsset[kCardLivenessModel] = std::move(c);
    }

    InterpreterFactory factory() {
        return [this](const std::string& asset) -> std::unique_ptr<tflr::Interpreter> {
            auto it = byAsset.find(asset);
            if (it == byAsset.end() || !it->second) throw tflr::ModelError("no fake model for " + asset);
            return std::move(it->second);
        };
    }
};

}  // namespace ekyc::sdk::test
