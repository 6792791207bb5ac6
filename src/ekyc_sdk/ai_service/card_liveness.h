#pragma once
#include <QImage>
#include <QObject>
#include <memory>
#include <optional>
#include <vector>

#include "ekyc_sdk/ai_service/image_processor.h"
#include "ekyc_sdk/ai_service/model_loader.h"

namespace ekyc::sdk {

// Holds the card classifier and scores a cropped card image.
class CardLiveness {
public:
    explicit CardLiveness(InterpreterFactory factory = bundledModels());

    // Starts creating the interpreter without waiting for it.
    void loadModel();
    bool isLoaded() const { return interpreter_ != nullptr; }

    // The 26 class scores, or nothing when the model is not loaded; throws for a model that does not fit.
    std::optional<std::vector<float>> predict(const QImage& image);

private:
    InterpreterFactory factory_;
    QObject loadContext_;
    std::unique_ptr<tflr::Interpreter> interpreter_;
    std::optional<ImageProcessor> imageProcessor_;
    std::vector<float> input_;
};

}  // namespace ekyc::sdk
