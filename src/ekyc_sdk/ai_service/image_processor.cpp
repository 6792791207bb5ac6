/*
 * Turns a camera frame or a QImage into the float input of a model interpreter, and sizes the
 * interpreter's output buffers. The constructor checks the first input tensor, fixes H and W and
 * builds a value table. Each process call maps the output cells to source pixels, samples only
 * those pixels and writes their normalised values. Bad shapes and empty images throw
 * ModelShapeError.
 */
#include "ekyc_sdk/ai_service/image_processor.h"

#include <string>

namespace ekyc::sdk {
namespace {

// Formats a shape for error messages; e.g. {1, 128, 128, 3} gives "[1, 128, 128, 3]" and an empty
// shape gives "[]".
std::string shapeText(const std::vector<int>& shape) {
    std::string text = "[";
    for (std::size_t i = 0; i < shape.size(); ++i) text += (i ? ", " : "") + std::to_string(shape[i]);
    return text + "]";
}

}  // namespace

ImageProcessor::ImageProcessor(const tflr::Interpreter& interpreter, float mean, float stddev) {
    const auto& inputs = interpreter.inputTensors();
    if (inputs.empty()) throw ModelShapeError("the model has no input tensor");
    const std::vector<int>& shape = inputs[0].shape;
    // Shapes with fewer than three entries get their own message. The next test rejects every
    // shape other than [1, H, W, 3] with positive H and W, and its size test runs first, so no
    // entry past the end is read.
    if (shape.size() < 3) throw ModelShapeError("model input shape " + shapeText(shape) + " has fewer than 3 entries");
    if (shape.size() != 4 || shape[0] != 1 || shape[1] <= 0 || shape[2] <= 0 || shape[3] != 3)
        throw ModelShapeError("model input shape " + shapeText(shape) + " is not [1, H, W, 3]");
    // The product is taken in 64 bits, so large H and W cannot overflow int before being compared
    // with the 4096 * 4096 limit.
    if (std::int64_t{shape[1]} * shape[2] > 4096 * 4096)
        throw ModelShapeError("model input shape " + shapeText(shape) + " is larger than any camera frame");
    height_ = shape[1];
    width_ = shape[2];
    if (inputs[0].type != tflr::TensorType::Float32) throw ModelShapeError("the model input is not float32");
    // A lookup table for every byte value means process does no arithmetic per channel; e.g. mean
    // 127.5 and stddev 127.5 map 0 to -1 and 255 to 1.
    for (int v = 0; v < 256; ++v) values_[v] = (static_cast<float>(v) - mean) / stddev;
}

void ImageProcessor::process(const PixelSource& source, std::vector<float>& tensor) {
    const QSize size = source.size();
    if (size.width() <= 0 || size.height() <= 0) throw ModelShapeError("empty image");
    // Output (x, y) takes the source pixel (floor(x * sourceWidth / width), floor(y * sourceHeight / height)).
    columns_.resize(width_);
    rows_.resize(height_);
    // The 64-bit product keeps x * sourceWidth from overflowing. For example, a 640-wide source
    // with W = 128 gives columns 0, 5, 10, ..., 635, so every index stays below the source width.
    for (int x = 0; x < width_; ++x) columns_[x] = static_cast<int>(std::int64_t{x} * size.width() / width_);
    for (int y = 0; y < height_; ++y) rows_[y] = static_cast<int>(std::int64_t{y} * size.height() / height_);
    // The index and sample buffers are members reused between calls, so a run of frames of one
    // size does not reallocate.
    samples_.resize(static_cast<std::size_t>(height_) * width_);
    source.sample(columns_, rows_, samples_.data());
    tensor.resize(samples_.size() * 3);
    float* out = tensor.data();
    // Each sample gives three floats: its lowest byte first, then the next two bytes; the top byte
    // is never read. The output is row-major, H rows of W pixels.
    for (const std::uint32_t pixel : samples_) {
        *out++ = values_[pixel & 0xFF];
        *out++ = values_[(pixel >> 8) & 0xFF];
        *out++ = values_[(pixel >> 16) & 0xFF];
    }
}

void ImageProcessor::process(const QImage& image, std::vector<float>& tensor) {
    // A null QImage is rejected before it is wrapped and gives the same error as a zero-sized
    // source.
    if (image.isNull()) throw ModelShapeError("empty image");
    process(ImagePixels(image), tensor);
}

std::vector<std::vector<float>> outputBuffers(const tflr::Interpreter& interpreter, std::initializer_list<int> indices) {
    const auto& outputs = interpreter.outputTensors();
    std::vector<std::vector<float>> buffers;
    for (int index : indices) {
        // An index outside the model's outputs throws before anything is returned, so callers
        // never get a partial list.
        if (index < 0 || static_cast<std::size_t>(index) >= outputs.size())
            throw ModelShapeError("the model has no output " + std::to_string(index));
        // One buffer per requested index, in the order given, holding as many floats as that
        // tensor has elements.
        buffers.emplace_back(outputs[index].elementCount(), 0.0f);
    }
    return buffers;
}

}  // namespace ekyc::sdk
