#pragma once
#include <QObject>
#include <QImage>
#include <memory>
#include <optional>
#include <vector>

#include "ekyc_sdk/ai_service/image_processor.h"
#include "ekyc_sdk/ai_service/model_loader.h"
#include "ekyc_sdk/ai_service/models/anchor.h"
#include "ekyc_sdk/ai_service/models/anchor_option.h"
#include "ekyc_sdk/ai_service/models/detection.h"
#include "ekyc_sdk/ai_service/models/options_face.h"
#include "ekyc_sdk/utils/pixel_source.h"

namespace ekyc::sdk {

// Finds faces with the face-detection model; results in fractions of the image given.
class Detector {
public:
    static const OptionsFace& options();
    static const AnchorOption& anchors();
    // The post-processing settings for a model whose input is `width` x `height` pixels: box and keypoint
    // offsets are in input pixels, so they are scaled by the model's own input size (256 gives options()).
    static OptionsFace optionsForInput(int width, int height);

    // Wraps an interpreter owned elsewhere (the detection worker's case).
    explicit Detector(tflr::InterpreterRef interpreter);
    // Owns the model, created from its asset on a later turn of the event loop.
    explicit Detector(InterpreterFactory factory = bundledModels());

    // Nothing when there is no interpreter yet; throws for a model whose tensors do not fit. Detections are
    // in fractions of the source, suppressed on its size in pixels.
    std::optional<std::vector<Detection>> predict(const PixelSource& source);
    std::optional<std::vector<Detection>> predict(const QImage& image);

    tflr::Interpreter* interpreter() const { return interpreter_.get(); }

private:
    void loadModel(InterpreterFactory factory);

    std::unique_ptr<QObject> loadContext_;
    std::unique_ptr<tflr::Interpreter> owned_;
    tflr::InterpreterRef interpreter_;
    std::optional<ImageProcessor> imageProcessor_;
    std::optional<OptionsFace> decodeOptions_;  // options() at the loaded model's input size
    std::optional<std::vector<Anchor>> anchorList_;
    std::vector<float> input_;
};

}  // namespace ekyc::sdk
