#pragma once
// The validated, executor-neutral form of a model: tensors with concrete shapes, constants already
// decoded to float32 / int32, and operators with their parameters resolved (explicit padding,
// clamp bounds, axes). Both the XNNPACK executor and the reference executor run this form.

#include "tflite_runner/Interpreter.h"

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace tflr {

// Builtin operator codes of the file format that the runner knows by name.
enum class BuiltinOp : int {
    Add = 0,
    AveragePool2D = 1,
    Concatenation = 2,
    Conv2D = 3,
    DepthwiseConv2D = 4,
    Dequantize = 6,
    FullyConnected = 9,
    Logistic = 14,
    MaxPool2D = 17,
    Mul = 18,
    Relu = 19,
    ReluN1To1 = 20,
    Relu6 = 21,
    Reshape = 22,
    ResizeBilinear = 23,
    Softmax = 25,
    Custom = 32,
    Pad = 34,
    Mean = 40,
};

// "CONV_2D", "TRANSPOSE" ...; "BUILTIN_<code>" for codes without a known name.
std::string builtinOpName(int code);

enum class OpKind {
    Conv2D,
    DepthwiseConv2D,
    Add,
    Mul,
    Pad,
    Clamp,  // RELU, RELU6, RELU_N1_TO_1
    MaxPool2D,
    AveragePool2D,
    Mean,  // over height and width of an NHWC tensor
    FullyConnected,
    Softmax,
    Reshape,
    ResizeBilinear,
    Logistic,
    Concatenation,
};

const char* opKindName(OpKind kind);

struct Padding2D {
    int top = 0, bottom = 0, left = 0, right = 0;
};

struct OpParams {
    // Convolutions and pooling.
    int strideH = 1, strideW = 1;
    int dilationH = 1, dilationW = 1;
    int kernelH = 1, kernelW = 1;  // pooling window; convolutions take it from the filter
    Padding2D padding;
    bool sameIsTensorFlowPadding = false;  // padding came from SAME (pooling excludes it from averages)
    int depthMultiplier = 1;
    // Fused activation (or the clamp op itself): output limited to [outputMin, outputMax].
    float outputMin = -std::numeric_limits<float>::infinity();
    float outputMax = std::numeric_limits<float>::infinity();
    // PAD: elements before / after each dimension.
    std::vector<int> padBefore, padAfter;
    // SOFTMAX.
    float beta = 1.0f;
    // CONCATENATION: non-negative axis.
    int axis = 0;
    // RESIZE_BILINEAR.
    bool alignCorners = false;
    bool halfPixelCenters = false;
};

struct GraphTensor {
    std::string name;
    std::vector<int> shape;
    TensorType type = TensorType::Float32;
    bool isConstant = false;
    std::vector<float> floatData;  // float32 constants (fp16 ones are widened at load)
    std::vector<std::int32_t> intData;

    std::size_t elementCount() const;
};

struct GraphOp {
    OpKind kind{};
    int builtinCode = 0;             // as in the file, for messages
    std::vector<int> inputs;         // tensor indices; -1 for an absent optional input
    std::vector<int> outputs;
    OpParams params;
};

struct Graph {
    std::vector<GraphTensor> tensors;
    std::vector<GraphOp> ops;  // in execution order
    int input = -1;
    std::vector<int> outputs;
    std::string description;
};

// Bytes of one element as the file stores it; 0 for a type the runner cannot read.
std::size_t elementSize(TensorType type);

// Parses and validates a model file; throws ModelError naming what is wrong.
Graph loadGraph(std::span<const std::uint8_t> bytes);

// Upper bound on the elements of one tensor; protects against absurd shapes in a file.
inline constexpr std::size_t kMaxTensorElements = std::size_t{1} << 28;
// Upper bound on the elements of all tensors that are not constants together, i.e. what a model needs
// allocated to run (128 MiB of float32). The largest model the project runs, a BlazeFace at 256
// pixels, needs 9.9 million.
inline constexpr std::size_t kMaxWorkingElements = std::size_t{1} << 25;
inline constexpr int kMaxRank = 6;

}  // namespace tflr
