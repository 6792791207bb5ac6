#pragma once
#include <QImage>
#include <array>
#include <span>
#include <stdexcept>
#include <vector>

#include <tflite_runner/Interpreter.h>

#include "ekyc_sdk/utils/pixel_source.h"

namespace ekyc::sdk {

// A model whose tensors do not fit what the capture library feeds it or reads back.
class ModelShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Prepares a model input: nearest-neighbour resize to the input tensor's height and width, then each
// channel value v becomes (v - mean) / stddev, in RGB order, as float32 [1, H, W, 3].
class ImageProcessor {
public:
    // Sized from the interpreter's only input tensor ([1, H, W, 3]).
    ImageProcessor(const tflr::Interpreter& interpreter, float mean, float stddev);

    int height() const { return height_; }
    int width() const { return width_; }
    // Fills `tensor` (resized to H * W * 3), reading only the H x W pixels the resize picks.
    void process(const PixelSource& source, std::vector<float>& tensor);
    void process(const QImage& image, std::vector<float>& tensor);

private:
    int height_;
    int width_;
    std::array<float, 256> values_;
    std::vector<int> columns_, rows_;
    std::vector<std::uint32_t> samples_;
};

// A zeroed float32 buffer for every output index in `indices`, sized by that output tensor.
std::vector<std::vector<float>> outputBuffers(const tflr::Interpreter& interpreter, std::initializer_list<int> indices);

}  // namespace ekyc::sdk
