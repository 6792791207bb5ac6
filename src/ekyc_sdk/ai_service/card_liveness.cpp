#include "ekyc_sdk/ai_service/card_liveness.h"

#include "platform/Console.h"

namespace ekyc::sdk {

CardLiveness::CardLiveness(InterpreterFactory factory) : factory_(std::move(factory)) {}

void CardLiveness::loadModel() {
    // A GPU delegate would be asked for on Android; the runner here executes on the CPU only.
    loadModelLater(&loadContext_, factory_, kCardLivenessModel,
                   [this](std::unique_ptr<tflr::Interpreter> interpreter) { interpreter_ = std::move(interpreter); });
}

std::optional<std::vector<float>> CardLiveness::predict(const QImage& image) {
    if (!interpreter_) {
        Console::print(QStringLiteral("Interpreter not initialized"));
        return std::nullopt;
    }
    if (!imageProcessor_) imageProcessor_.emplace(*interpreter_, 0.0f, 1.0f);
    imageProcessor_->process(image, input_);
    std::vector<std::vector<float>> outputs = outputBuffers(*interpreter_, {0});
    interpreter_->run(input_, {{0, outputs[0]}});
    return std::move(outputs[0]);
}

}  // namespace ekyc::sdk
