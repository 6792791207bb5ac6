#pragma once
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ekyc_sdk/ai_service/image_processor.h"
#include "ekyc_sdk/ai_service/model_loader.h"

namespace ekyc::sdk {

// Holds the face-liveness classifier and scores a face crop.
class FaceLiveness {
public:
    using Print = std::function<void(const QString&)>;

    // Wraps an interpreter owned elsewhere; the liveness worker hands in a `print` that reaches the UI thread.
    FaceLiveness(tflr::InterpreterRef interpreter, Print print);
    // Owns the model; loadModel creates it from its asset.
    explicit FaceLiveness(InterpreterFactory factory = bundledModels());

    void loadModel();
    tflr::Interpreter* interpreter() const { return interpreter_.get(); }

    // The class scores, or nothing when there is no interpreter; throws for a model that does not fit.
    std::optional<std::vector<float>> predict(const QImage& image);
    std::optional<std::vector<float>> predict(const PixelSource& image);

private:
    InterpreterFactory factory_;
    Print print_;
    std::unique_ptr<QObject> loadContext_;
    std::unique_ptr<tflr::Interpreter> owned_;
    tflr::InterpreterRef interpreter_;
    std::optional<ImageProcessor> imageProcessor_;
    std::vector<float> input_;
};

}  // namespace ekyc::sdk
