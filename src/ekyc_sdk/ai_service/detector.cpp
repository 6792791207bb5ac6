/*
 * Runs the face-detection model and decodes its output. A Detector either wraps an interpreter
 * owned elsewhere or owns one created later from the model asset. On the first predict it builds
 * the anchors, the input processor and the decode options scaled to the model's input. Each
 * predict then fills the input, runs the model, decodes the boxes and scores against the anchors,
 * suppresses overlaps and removes fixed false detections.
 */
#include "ekyc_sdk/ai_service/detector.h"

#include "ekyc_sdk/ai_service/util_face.h"
#include "platform/Console.h"

namespace ekyc::sdk {

const OptionsFace& Detector::options() {
    // Built once on first use; C++ makes this initialisation thread-safe.
    static const OptionsFace value;
    return value;
}

const AnchorOption& Detector::anchors() {
    static const AnchorOption value;
    return value;
}

OptionsFace Detector::optionsForInput(int width, int height) {
    OptionsFace scaled = options();
    // For example, a 128 x 128 input sets all four scales to 128.
    scaled.xScale = scaled.wScale = width;
    scaled.yScale = scaled.hScale = height;
    return scaled;
}

// Has no owned_ and no load context; the caller keeps the interpreter alive.
Detector::Detector(tflr::InterpreterRef interpreter) : interpreter_(interpreter) {}

Detector::Detector(InterpreterFactory factory) { loadModel(std::move(factory)); }

void Detector::loadModel(InterpreterFactory factory) {
    loadContext_ = std::make_unique<QObject>();
    loadModelLater(loadContext_.get(), std::move(factory), kFaceDetectionModel,
                   [this](std::unique_ptr<tflr::Interpreter> interpreter) {
                       // owned_ keeps the interpreter alive, and interpreter_ is the non-owning
                       // view that predict uses.
                       owned_ = std::move(interpreter);
                       interpreter_ = tflr::InterpreterRef(owned_.get());
                   });
}

std::optional<std::vector<Detection>> Detector::predict(const QImage& image) { return predict(ImagePixels(image)); }

std::optional<std::vector<Detection>> Detector::predict(const PixelSource& source) {
    if (!interpreter_) {
        Console::print(QStringLiteral("Interpreter not initialized"));
        return std::nullopt;
    }
    if (!anchorList_) anchorList_ = getAnchors(anchors());
    // The processor and the decode options are fixed from the first interpreter seen, so both
    // follow that model's input size.
    if (!imageProcessor_) {
        imageProcessor_.emplace(*interpreter_.get(), 127.5f, 127.5f);
        decodeOptions_ = optionsForInput(imageProcessor_->width(), imageProcessor_->height());
    }
    imageProcessor_->process(source, input_);

    // Output 0 holds the raw boxes and output 1 the raw scores; process takes them in the order
    // scores, boxes.
    std::vector<std::vector<float>> outputs = outputBuffers(*interpreter_.get(), {0, 1});
    interpreter_->run(input_, {{0, outputs[0]}, {1, outputs[1]}});
    const std::vector<float>& rawBoxes = outputs[0];
    const std::vector<float>& rawScores = outputs[1];

    std::vector<Detection> detections = process(*decodeOptions_, rawScores, rawBoxes, *anchorList_);
    // Suppression works on the source's pixel size while the detections stay in fractions.
    detections = origNms(detections, source.size().width(), source.size().height());
    removeFixedFalseDetection(detections);
    return detections;
}

}  // namespace ekyc::sdk
