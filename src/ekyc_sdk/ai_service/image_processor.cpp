#include "ekyc_sdk/ai_service/image_processor.h"

#include <string>

namespace ekyc::sdk {
namespace {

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
    if (shape.size() < 3) throw ModelShapeError("model input shape " + shapeText(shape) + " has fewer than 3 entries");
    if (shape.size() != 4 || shape[0] != 1 || shape[1] <= 0 || shape[2] <= 0 || shape[3] != 3)
        throw ModelShapeError("model input shape " + shapeText(shape) + " is not [1, H, W, 3]");
    if (std::int64_t{shape[1]} * shape[2] > 4096 * 4096)
        throw ModelShapeError("model input shape " + shapeText(shape) + " is larger than any camera frame");
    height_ = shape[1];
    width_ = shape[2];
    if (inputs[0].type != tflr::TensorType::Float32) throw ModelShapeError("the model input is not float32");
    for (int v = 0; v < 256; ++v) values_[v] = (static_cast<float>(v) - mean) / stddev;
}

void ImageProcessor::process(const QImage& source, std::vector<float>& tensor) const {
    const QImage image =
        source.format() == QImage::Format_RGBA8888 ? source : source.convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) throw ModelShapeError("empty image");
    tensor.resize(static_cast<std::size_t>(height_) * width_ * 3);
    // Source column of each output column: floor(x * sourceWidth / width).
    std::vector<int> columns(width_);
    for (int x = 0; x < width_; ++x)
        columns[x] = static_cast<int>(static_cast<std::int64_t>(x) * image.width() / width_);
    float* out = tensor.data();
    for (int y = 0; y < height_; ++y) {
        const int sy = static_cast<int>(static_cast<std::int64_t>(y) * image.height() / height_);
        const std::uint8_t* row = image.constScanLine(sy);
        for (int x = 0; x < width_; ++x) {
            const std::uint8_t* p = row + 4 * columns[x];
            *out++ = values_[p[0]];
            *out++ = values_[p[1]];
            *out++ = values_[p[2]];
        }
    }
}

std::vector<std::vector<float>> outputBuffers(const tflr::Interpreter& interpreter, std::initializer_list<int> indices) {
    const auto& outputs = interpreter.outputTensors();
    std::vector<std::vector<float>> buffers;
    for (int index : indices) {
        if (index < 0 || static_cast<std::size_t>(index) >= outputs.size())
            throw ModelShapeError("the model has no output " + std::to_string(index));
        buffers.emplace_back(outputs[index].elementCount(), 0.0f);
    }
    return buffers;
}

}  // namespace ekyc::sdk
