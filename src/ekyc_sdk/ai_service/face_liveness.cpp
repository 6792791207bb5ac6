/*
 * Runs the face-liveness classifier and logs its timing. A FaceLiveness either wraps an
 * interpreter owned elsewhere, with a caller-supplied print, or owns one loaded from its asset
 * through loadModel. predict fills the input through a lazily built processor, runs the model and
 * returns the scores of output 0. Along the way it prints the output shape, the preprocessing time
 * and the run time.
 */
#include "ekyc_sdk/ai_service/face_liveness.h"

#include <QElapsedTimer>

#include "ekyc_sdk/utils/number_text.h"
#include "platform/Console.h"
#include "platform/Platform.h"

namespace ekyc::sdk {
namespace {

// Formats a shape such as {1, 5} as "[1, 5]".
QString shapeText(const std::vector<int>& shape) {
    QStringList parts;
    for (int d : shape) parts << QString::number(d);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Converts milliseconds to seconds, for example 250 ms to the value 0.25.
QString seconds(qint64 milliseconds) { return shortestText(static_cast<double>(milliseconds) / 1000); }

}  // namespace

FaceLiveness::FaceLiveness(tflr::InterpreterRef interpreter, Print print)
    : print_(std::move(print)), interpreter_(interpreter) {}

FaceLiveness::FaceLiveness(InterpreterFactory factory) : factory_(std::move(factory)), print_(&Console::print) {}

void FaceLiveness::loadModel() {
    // A FaceLiveness built around a borrowed interpreter has no factory, so this does nothing for
    // it.
    if (!factory_) return;
    if (Platform::isAndroid()) print_(QStringLiteral("init model"));
    loadContext_ = std::make_unique<QObject>();
    loadModelLater(loadContext_.get(), factory_, kFaceLivenessModel,
                   [this](std::unique_ptr<tflr::Interpreter> interpreter) {
                       owned_ = std::move(interpreter);
                       interpreter_ = tflr::InterpreterRef(owned_.get());
                   });
}

std::optional<std::vector<float>> FaceLiveness::predict(const QImage& image) {
    // A null image throws only once an interpreter exists; before that, the other overload returns
    // nothing.
    if (interpreter_ && image.isNull()) throw ModelShapeError("empty image");
    return predict(ImagePixels(image));
}

std::optional<std::vector<float>> FaceLiveness::predict(const PixelSource& image) {
    if (!interpreter_) {
        print_(QStringLiteral("Interpreter not initialized"));
        return std::nullopt;
    }
    QElapsedTimer clock;
    clock.start();
    // Built once, from the first interpreter's input shape.
    if (!imageProcessor_) imageProcessor_.emplace(*interpreter_.get(), 0.0f, 1.0f);
    imageProcessor_->process(image, input_);
    std::vector<std::vector<float>> outputs = outputBuffers(*interpreter_.get(), {0});
    print_(QStringLiteral("tensor output = ") + shapeText(interpreter_->outputTensors()[0].shape));
    print_(QStringLiteral("preprocess time for recog: ") + seconds(clock.elapsed()));
    print_(QStringLiteral("interpreter"));
    // A separate clock, so the run time excludes preprocessing.
    QElapsedTimer runClock;
    runClock.start();
    interpreter_->run(input_, {{0, outputs[0]}});
    print_(QStringLiteral("Recog time: ") + seconds(runClock.elapsed()));
    return std::move(outputs[0]);
}

}  // namespace ekyc::sdk
