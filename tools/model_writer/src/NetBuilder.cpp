/*
 * Records a Network one call at a time and works out every tensor's shape as it goes. Each
 * operator method looks up its operands' shapes, checks them through require(), derives the output
 * shape and passes the Layer to addLayer(). addLayer() appends the output tensor and the layer
 * together, so layer order is call order. Checks run before anything is appended, so a throw
 * leaves earlier tensors and layers as they were. A bad tensor index throws std::out_of_range from
 * shape().
 */
#include "model_writer/Network.h"

#include <numeric>
#include <stdexcept>

namespace mw {

namespace {
// Every shape check goes through here, so callers see std::invalid_argument carrying the message.
void require(bool condition, const char* what) {
    if (!condition) throw std::invalid_argument(what);
}
}  // namespace

// Multiplies in size_t from a start of 1, so [1,224,224,3] gives 150528 and an empty shape gives
// 1.
std::size_t elementCount(const Shape& shape) {
    return std::accumulate(shape.begin(), shape.end(), std::size_t{1},
                           [](std::size_t a, int b) { return a * static_cast<std::size_t>(b); });
}

NetBuilder::NetBuilder(std::string description) { network_.description = std::move(description); }

const Shape& NetBuilder::shape(int tensor) const { return network_.tensors.at(tensor).shape; }

int NetBuilder::input(Shape shape, std::string name) {
    require(network_.input < 0, "one input only");
    network_.tensors.push_back({std::move(name), std::move(shape), false, false, {}});
    network_.input = static_cast<int>(network_.tensors.size() - 1);
    return network_.input;
}

int NetBuilder::constant(Shape shape, std::vector<float> values, std::string name, bool half) {
    require(values.size() == elementCount(shape), "constant size does not match its shape");
    // Unnamed constants take their tensor index as a name; the sixth tensor becomes "const5".
    if (name.empty()) name = "const" + std::to_string(network_.tensors.size());
    network_.tensors.push_back({std::move(name), std::move(shape), true, half, std::move(values)});
    return static_cast<int>(network_.tensors.size() - 1);
}

int NetBuilder::addLayer(Layer layer, Shape outputShape) {
    // Names come from the layer count, not the tensor count, so the third layer's output is
    // "layer2" whatever its tensor index.
    const std::string name = "layer" + std::to_string(network_.layers.size());
    network_.tensors.push_back({name, std::move(outputShape), false, false, {}});
    layer.output = static_cast<int>(network_.tensors.size() - 1);
    network_.layers.push_back(std::move(layer));
    return network_.layers.back().output;
}

// Output size along one axis. Same ignores the window and rounds up: in 7 with stride 2 gives 4.
// Valid needs the window to fit and counts whole steps: in 224, window 3, stride 2 gives 111.
int NetBuilder::windowOutput(int in, int window, int stride, Padding padding) const {
    if (padding == Padding::Same) return (in + stride - 1) / stride;
    require(window <= in, "window larger than input");
    return (in - window) / stride + 1;
}

int NetBuilder::conv2d(int x, int filter, int bias, int stride, Padding padding, Activation activation) {
    return conv2d(x, filter, bias, stride, stride, padding, activation);
}

int NetBuilder::conv2d(int x, int filter, int bias, int strideH, int strideW, Padding padding,
                       Activation activation) {
    const Shape& in = shape(x);
    const Shape& f = shape(filter);
    // Filters are laid out [outChannels, height, width, inChannels]: the last dimension must match
    // the input's channels, and the first becomes the output channel count.
    require(in.size() == 4 && f.size() == 4 && f[3] == in[3], "conv2d shapes");
    Layer layer{.kind = LayerKind::Conv2D, .inputs = {x, filter, bias}, .padding = padding,
                .activation = activation, .strideH = strideH, .strideW = strideW};
    return addLayer(layer, {in[0], windowOutput(in[1], f[1], strideH, padding),
                            windowOutput(in[2], f[2], strideW, padding), f[0]});
}

int NetBuilder::depthwiseConv2d(int x, int filter, int bias, int stride, Padding padding, Activation activation) {
    const Shape& in = shape(x);
    const Shape& f = shape(filter);
    // Depthwise filters are [1, height, width, channels times multiplier]: with 32 input channels
    // a last dimension of 64 passes (multiplier 2) and 48 throws.
    require(in.size() == 4 && f.size() == 4 && f[0] == 1 && f[3] % in[3] == 0, "depthwise shapes");
    Layer layer{.kind = LayerKind::DepthwiseConv2D, .inputs = {x, filter, bias}, .padding = padding,
                .activation = activation, .strideH = stride, .strideW = stride};
    return addLayer(layer, {in[0], windowOutput(in[1], f[1], stride, padding),
                            windowOutput(in[2], f[2], stride, padding), f[3]});
}

// Aligns shapes from the right, treating missing leading dimensions as 1. Each pair must be equal
// or contain a 1, and the larger wins. [1,8,8,16] with [16] gives [1,8,8,16]; [4,1] with [3] gives
// [4,3].
static Shape broadcast(const Shape& a, const Shape& b) {
    const std::size_t rank = std::max(a.size(), b.size());
    Shape out(rank);
    for (std::size_t i = 0; i < rank; ++i) {
        const int da = i < rank - a.size() ? 1 : a[i - (rank - a.size())];
        const int db = i < rank - b.size() ? 1 : b[i - (rank - b.size())];
        require(da == db || da == 1 || db == 1, "shapes do not broadcast");
        out[i] = std::max(da, db);
    }
    return out;
}

int NetBuilder::add(int a, int b, Activation activation) {
    return addLayer({.kind = LayerKind::Add, .inputs = {a, b}, .activation = activation},
                    broadcast(shape(a), shape(b)));
}

int NetBuilder::mul(int a, int b, Activation activation) {
    return addLayer({.kind = LayerKind::Mul, .inputs = {a, b}, .activation = activation},
                    broadcast(shape(a), shape(b)));
}

int NetBuilder::pad(int x, std::vector<std::pair<int, int>> pads) {
    Shape out = shape(x);
    // Both counts of a pair are added, so [1,10,10,3] padded with (0,0),(1,1),(1,1),(0,0) becomes
    // [1,12,12,3].
    require(pads.size() == out.size(), "one padding pair per dimension");
    for (std::size_t i = 0; i < out.size(); ++i) out[i] += pads[i].first + pads[i].second;
    return addLayer({.kind = LayerKind::Pad, .inputs = {x}, .pads = std::move(pads)}, out);
}

int NetBuilder::relu(int x) { return addLayer({.kind = LayerKind::Relu, .inputs = {x}}, shape(x)); }
int NetBuilder::relu6(int x) { return addLayer({.kind = LayerKind::Relu6, .inputs = {x}}, shape(x)); }
int NetBuilder::logistic(int x) { return addLayer({.kind = LayerKind::Logistic, .inputs = {x}}, shape(x)); }

// Channels pass through unchanged; the window fits the input only where Valid padding makes
// windowOutput() check it.
int NetBuilder::maxPool(int x, int filterH, int filterW, int strideH, int strideW, Padding padding) {
    const Shape& in = shape(x);
    Layer layer{.kind = LayerKind::MaxPool2D, .inputs = {x}, .padding = padding, .strideH = strideH,
                .strideW = strideW, .filterH = filterH, .filterW = filterW};
    return addLayer(layer, {in[0], windowOutput(in[1], filterH, strideH, padding),
                            windowOutput(in[2], filterW, strideW, padding), in[3]});
}

int NetBuilder::averagePool(int x, int filterH, int filterW, int strideH, int strideW, Padding padding) {
    const Shape& in = shape(x);
    Layer layer{.kind = LayerKind::AveragePool2D, .inputs = {x}, .padding = padding, .strideH = strideH,
                .strideW = strideW, .filterH = filterH, .filterW = filterW};
    return addLayer(layer, {in[0], windowOutput(in[1], filterH, strideH, padding),
                            windowOutput(in[2], filterW, strideW, padding), in[3]});
}

// With keepDims a [1,7,7,1280] input gives [1,1,1,1280]; without it, [1,1280].
int NetBuilder::mean(int x, bool keepDims) {
    const Shape& in = shape(x);
    require(in.size() == 4, "mean needs NHWC");
    return addLayer({.kind = LayerKind::Mean, .inputs = {x}, .keepDims = keepDims},
                    keepDims ? Shape{in[0], 1, 1, in[3]} : Shape{in[0], in[3]});
}

int NetBuilder::fullyConnected(int x, int weights, int bias, Activation activation) {
    const Shape& w = shape(weights);
    // Weights are [outputs, inputs], and the input is read as rows of w[1] values, so its element
    // count must divide evenly. [1,7,7,32] (1568 values) against weights [26,1568] gives one row
    // and output [1,26].
    require(w.size() == 2 && elementCount(shape(x)) % w[1] == 0, "fully connected shapes");
    const int rows = static_cast<int>(elementCount(shape(x)) / w[1]);
    return addLayer({.kind = LayerKind::FullyConnected, .inputs = {x, weights, bias}, .activation = activation},
                    {rows, w[0]});
}

int NetBuilder::softmax(int x, float beta) {
    return addLayer({.kind = LayerKind::Softmax, .inputs = {x}, .beta = beta}, shape(x));
}

int NetBuilder::reshape(int x, Shape newShape) {
    require(elementCount(newShape) == elementCount(shape(x)), "reshape keeps the element count");
    return addLayer({.kind = LayerKind::Reshape, .inputs = {x}}, std::move(newShape));
}

// Only height and width change; batch and channels come from the input.
int NetBuilder::resizeBilinear(int x, int height, int width, bool alignCorners, bool halfPixelCenters) {
    const Shape& in = shape(x);
    return addLayer({.kind = LayerKind::ResizeBilinear, .inputs = {x}, .alignCorners = alignCorners,
                     .halfPixelCenters = halfPixelCenters},
                    {in[0], height, width, in[3]});
}

// The output copies the first operand's shape and replaces the axis dimension with the sum over
// all operands; the other dimensions are not compared. Axis 1 over [1,512,16] and [1,384,16] gives
// [1,896,16].
int NetBuilder::concatenation(std::vector<int> inputs, int axis) {
    require(!inputs.empty(), "concatenation needs inputs");
    Shape out = shape(inputs[0]);
    out[axis] = 0;
    for (const int in : inputs) out[axis] += shape(in)[axis];
    return addLayer({.kind = LayerKind::Concatenation, .inputs = std::move(inputs), .axis = axis}, out);
}

void NetBuilder::output(int x, std::string name) {
    // A non-empty name renames the tensor itself, replacing a default such as "layer12".
    if (!name.empty()) network_.tensors.at(x).name = std::move(name);
    network_.outputs.push_back(x);
}

Network NetBuilder::take() {
    require(network_.input >= 0 && !network_.outputs.empty(), "network needs an input and outputs");
    return std::move(network_);
}

}  // namespace mw
