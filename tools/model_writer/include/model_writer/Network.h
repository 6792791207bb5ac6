/*
 * Holds a network as plain data. Tensors live in one vector and are referred to everywhere by
 * their index. Each layer reads tensor indices and writes exactly one new tensor. The network has
 * one input index and a list of output indices. NetBuilder fills a Network call by call and hands
 * it over through take().
 */
#pragma once
// A network described layer by layer, with every tensor shape known. NetBuilder records it;
// writeTflite() turns it into a model file; the benchmarks also build XNNPACK graphs from it directly.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace mw {

using Shape = std::vector<int>;

enum class Padding { Same, Valid };
enum class Activation { None, Relu, Relu6, ReluN1To1 };

enum class LayerKind {
    Conv2D,
    DepthwiseConv2D,
    Add,
    Mul,
    Pad,
    Relu,
    Relu6,
    MaxPool2D,
    AveragePool2D,
    Mean,
    FullyConnected,
    Softmax,
    Reshape,
    ResizeBilinear,
    Logistic,
    Concatenation,
};

// Constants keep their values in data, as many as the product of the shape; the input and layer
// outputs leave data empty.
struct TensorDesc {
    std::string name;
    Shape shape;
    bool constant = false;
    bool half = false;  // stored as float16 behind a DEQUANTIZE in the file
    std::vector<float> data;
};

// One record serves every kind: each kind reads only the fields its builder method sets, and the
// rest keep their defaults.
struct Layer {
    LayerKind kind{};
    std::vector<int> inputs{};  // -1: absent bias
    int output = -1;
    Padding padding = Padding::Valid;
    Activation activation = Activation::None;
    int strideH = 1, strideW = 1;
    int filterH = 1, filterW = 1;  // pooling windows
    // Two counts per dimension, both added to that dimension's size.
    std::vector<std::pair<int, int>> pads{};  // PAD, per dimension
    float beta = 1.0f;
    // Concatenation axis, an index into the shape counted from the outermost dimension.
    int axis = 0;
    bool keepDims = false;
    bool alignCorners = false, halfPixelCenters = false;
};

// outputs can list the same tensor twice, since output() appends without checking.
struct Network {
    std::vector<TensorDesc> tensors;
    std::vector<Layer> layers;
    int input = -1;
    std::vector<int> outputs;
    std::string description;
};

// Each operator method checks its operands' shapes, throws std::invalid_argument when they do not
// fit, appends the output tensor and returns its index for use as a later operand.
class NetBuilder {
public:
    explicit NetBuilder(std::string description = {});

    // Allowed once; a second call throws.
    int input(Shape shape, std::string name = "input");
    int constant(Shape shape, std::vector<float> values, std::string name = {}, bool half = false);

    int conv2d(int x, int filter, int bias, int stride, Padding padding, Activation activation = Activation::None);
    int conv2d(int x, int filter, int bias, int strideH, int strideW, Padding padding,
               Activation activation = Activation::None);
    int depthwiseConv2d(int x, int filter, int bias, int stride, Padding padding,
                        Activation activation = Activation::None);
    int add(int a, int b, Activation activation = Activation::None);
    int mul(int a, int b, Activation activation = Activation::None);
    int pad(int x, std::vector<std::pair<int, int>> pads);
    int relu(int x);
    int relu6(int x);
    int logistic(int x);
    int maxPool(int x, int filterH, int filterW, int strideH, int strideW, Padding padding);
    int averagePool(int x, int filterH, int filterW, int strideH, int strideW, Padding padding);
    int mean(int x, bool keepDims);  // over height and width
    int fullyConnected(int x, int weights, int bias, Activation activation = Activation::None);
    int softmax(int x, float beta = 1.0f);
    int reshape(int x, Shape shape);
    int resizeBilinear(int x, int height, int width, bool alignCorners = false, bool halfPixelCenters = false);
    int concatenation(std::vector<int> inputs, int axis);
    void output(int x, std::string name = {});

    const Shape& shape(int tensor) const;
    // Throws unless an input and at least one output were declared, then moves the network out.
    Network take();

private:
    int addLayer(Layer layer, Shape outputShape);
    int windowOutput(int in, int window, int stride, Padding padding) const;

    Network network_;
};

// Product of the dimensions; an empty shape counts one element.
std::size_t elementCount(const Shape& shape);

}  // namespace mw
