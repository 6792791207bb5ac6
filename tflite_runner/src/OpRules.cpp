/*
 * Validates each operator that the model reader hands over and turns it into a typed operation.
 * resolveOperator looks up the builtin code in a table of rules. Each rule checks operand counts,
 * types, constness, ranks and shapes through an OpChecker, fills the operator's params and finally
 * sets its kind. Every rule computes the output shape from its inputs and options and requires the
 * file's declared output shape to equal it, so later stages can rely on declared shapes. Any
 * failure throws ModelError prefixed with the operator's label, and a builtin code without a rule
 * is rejected as unsupported.
 */
#include "OpRules.h"

#include "tflite_model_generated.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <sstream>

namespace tflr {

namespace {

using Shape = std::vector<int>;

// Example: {1,224,224,3} prints as "[1,224,224,3]", and an empty shape as "[]".
std::string shapeText(const Shape& shape) {
    std::ostringstream out;
    out << '[';
    for (std::size_t i = 0; i < shape.size(); ++i) out << (i ? "," : "") << shape[i];
    out << ']';
    return out.str();
}

// Checks one operator; every failure names the operator.
class OpChecker {
public:
    // Keeps references only, including to the label string, so it must not outlive the graph,
    // operator and label it was given.
    OpChecker(Graph& graph, GraphOp& op, const fb::Operator& source, const std::string& where)
        : graph_(graph), op_(op), source_(source), where_(where) {}

    [[noreturn]] void fail(const std::string& message) const { throw ModelError(where_ + ": " + message); }

    const fb::Operator& source() const { return source_; }
    GraphOp& op() { return op_; }
    OpParams& params() { return op_.params; }

    // Inputs beyond minInputs are optional and may be -1, but the first minInputs must be present;
    // for conv (2, 3, 1) an omitted bias passes and an omitted filter fails.
    void requireCounts(std::size_t minInputs, std::size_t maxInputs, std::size_t outputs) const {
        if (op_.inputs.size() < minInputs || op_.inputs.size() > maxInputs)
            fail("has " + std::to_string(op_.inputs.size()) + " inputs");
        if (op_.outputs.size() != outputs) fail("has " + std::to_string(op_.outputs.size()) + " outputs");
        for (std::size_t i = 0; i < minInputs; ++i)
            if (op_.inputs[i] < 0) fail("input " + std::to_string(i) + " is missing");
    }

    bool hasInput(std::size_t i) const { return i < op_.inputs.size() && op_.inputs[i] >= 0; }

    // A float32 tensor operand (computed or constant).
    const GraphTensor& floatInput(std::size_t i) const {
        const GraphTensor& tensor = graph_.tensors[op_.inputs[i]];
        if (tensor.type != TensorType::Float32) fail("input " + std::to_string(i) + " is not float32");
        return tensor;
    }

    const GraphTensor& constantFloatInput(std::size_t i, const char* role) const {
        const GraphTensor& tensor = floatInput(i);
        if (!tensor.isConstant) fail(std::string(role) + " must be a constant");
        return tensor;
    }

    // Int32 constants always carry intData, because the reader copies their bytes when it marks
    // them constant.
    const GraphTensor& constantIntInput(std::size_t i, const char* role) const {
        const GraphTensor& tensor = graph_.tensors[op_.inputs[i]];
        if (!tensor.isConstant || tensor.type != TensorType::Int32)
            fail(std::string(role) + " must be an int32 constant");
        return tensor;
    }

    // Only the first output is checked; every rule requires exactly one.
    const GraphTensor& output() const {
        const GraphTensor& tensor = graph_.tensors[op_.outputs[0]];
        if (tensor.type != TensorType::Float32) fail("output is not float32");
        return tensor;
    }

    void requireRank(const GraphTensor& tensor, std::size_t rank, const char* role) const {
        if (tensor.shape.size() != rank)
            fail(std::string(role) + " must have rank " + std::to_string(rank) + ", has shape " +
                 shapeText(tensor.shape));
    }

    void expectOutputShape(const Shape& expected) const {
        const GraphTensor& out = output();
        if (out.shape != expected)
            fail("output shape " + shapeText(out.shape) + " does not match the computed " + shapeText(expected));
    }

    // Fused activations become an output clamp. RELU sets only the lower bound, NONE leaves both
    // bounds as they were, and any other value is rejected.
    void setActivation(fb::ActivationFunctionType activation) {
        switch (activation) {
            case fb::ActivationFunctionType_NONE: break;
            case fb::ActivationFunctionType_RELU: params().outputMin = 0.0f; break;
            case fb::ActivationFunctionType_RELU_N1_TO_1:
                params().outputMin = -1.0f;
                params().outputMax = 1.0f;
                break;
            case fb::ActivationFunctionType_RELU6:
                params().outputMin = 0.0f;
                params().outputMax = 6.0f;
                break;
            default:
                fail("fused activation " + std::string(fb::EnumNameActivationFunctionType(activation)) +
                     " is not supported");
        }
    }

    // Output size and padding of one spatial axis, as the format defines SAME and VALID.
    int windowAxis(int in, int kernel, int stride, int dilation, fb::Padding padding, int& before, int& after) const {
        // The 65536 bounds keep effective and the out arithmetic inside int64, and out never
        // exceeds in, so the result fits an int.
        if (stride < 1 || stride > 65536) fail("stride " + std::to_string(stride) + " is out of range");
        if (dilation < 1 || dilation > 65536) fail("dilation " + std::to_string(dilation) + " is out of range");
        if (kernel < 1 || kernel > 65536) fail("window size " + std::to_string(kernel) + " is out of range");
        const std::int64_t effective = static_cast<std::int64_t>(kernel - 1) * dilation + 1;
        std::int64_t out;
        if (padding == fb::Padding_SAME) {
            out = (static_cast<std::int64_t>(in) + stride - 1) / stride;
            // Clamped at 0 because a stride larger than the window can leave the covered span
            // shorter than the input: in 5, kernel 1, stride 3 gives out 2 and a raw total of
            // 3+1-5 = -1.
            const std::int64_t total = std::max<std::int64_t>((out - 1) * stride + effective - in, 0);
            before = static_cast<int>(total / 2);
            after = static_cast<int>(total - total / 2);
        } else if (padding == fb::Padding_VALID) {
            if (effective > in) fail("window is larger than the input");
            out = (in - effective) / stride + 1;
            before = after = 0;
        } else {
            // fail is noreturn, so out is never returned uninitialized.
            fail("unknown padding " + std::to_string(static_cast<int>(padding)));
        }
        return static_cast<int>(out);
    }

    // Spatial output [oh, ow] of an NHWC window operator; fills the padding parameters.
    std::pair<int, int> window2D(const GraphTensor& input, int kernelH, int kernelW, fb::Padding padding) {
        OpParams& p = params();
        const int oh = windowAxis(input.shape[1], kernelH, p.strideH, p.dilationH, padding, p.padding.top,
                                  p.padding.bottom);
        const int ow = windowAxis(input.shape[2], kernelW, p.strideW, p.dilationW, padding, p.padding.left,
                                  p.padding.right);
        p.sameIsTensorFlowPadding = padding == fb::Padding_SAME;
        return {oh, ow};
    }

    const GraphTensor& tensor(int index) const { return graph_.tensors[index]; }

private:
    Graph& graph_;
    GraphOp& op_;
    const fb::Operator& source_;
    const std::string& where_;
};

// An omitted bias is accepted; a present one must be a float32 constant of shape exactly
// [channels], so [1,channels] fails.
void checkBias(const OpChecker& c, std::size_t index, int channels) {
    if (!c.hasInput(index)) return;
    const GraphTensor& bias = c.constantFloatInput(index, "bias");
    if (bias.shape != Shape{channels}) c.fail("bias shape " + shapeText(bias.shape) + " does not match " +
                                              std::to_string(channels) + " output channels");
}

// Strides, dilation, kernel, activation and output shape, alike for both convolutions.
template <class Options>
void setConvolutionWindow(OpChecker& c, const Options& options, const GraphTensor& input, const GraphTensor& filter,
                          int outChannels) {
    OpParams& p = c.params();
    p.strideH = options.stride_h();
    p.strideW = options.stride_w();
    p.dilationH = options.dilation_h_factor();
    p.dilationW = options.dilation_w_factor();
    // Both filter layouts keep the kernel height and width at dimensions 1 and 2: [out, kh, kw,
    // in] for CONV_2D and [1, kh, kw, out] for DEPTHWISE_CONV_2D.
    p.kernelH = filter.shape[1];
    p.kernelW = filter.shape[2];
    c.setActivation(options.fused_activation_function());
    const auto [oh, ow] = c.window2D(input, p.kernelH, p.kernelW, options.padding());
    // The batch comes from the input and the channels from the caller.
    c.expectOutputShape({input.shape[0], oh, ow, outChannels});
}

void conv2D(OpChecker& c) {
    c.requireCounts(2, 3, 1);
    const auto* options = c.source().builtin_options_as_Conv2DOptions();
    if (!options) c.fail("options are missing");
    const GraphTensor& input = c.floatInput(0);
    const GraphTensor& filter = c.constantFloatInput(1, "filter");
    c.requireRank(input, 4, "input");
    c.requireRank(filter, 4, "filter");
    // The filter depth must equal the input channels, so grouped convolution is not accepted.
    if (filter.shape[3] != input.shape[3])
        c.fail("filter depth " + std::to_string(filter.shape[3]) + " does not match input channels " +
               std::to_string(input.shape[3]));
    const int outChannels = filter.shape[0];
    checkBias(c, 2, outChannels);
    setConvolutionWindow(c, *options, input, filter, outChannels);
    c.op().kind = OpKind::Conv2D;
}

void depthwiseConv2D(OpChecker& c) {
    c.requireCounts(2, 3, 1);
    const auto* options = c.source().builtin_options_as_DepthwiseConv2DOptions();
    if (!options) c.fail("options are missing");
    const GraphTensor& input = c.floatInput(0);
    const GraphTensor& filter = c.constantFloatInput(1, "filter");
    c.requireRank(input, 4, "input");
    c.requireRank(filter, 4, "filter");
    if (filter.shape[0] != 1) c.fail("filter must have shape [1, kh, kw, channels]");
    const int inChannels = input.shape[3];
    const int outChannels = filter.shape[3];
    // Example: 8 input channels with a 16-channel filter give multiplier 2, while a 12-channel
    // filter fails. Dimensions are positive by the reader's checks, so the modulo never divides by
    // zero.
    if (outChannels % inChannels != 0) c.fail("filter channels are not a multiple of the input channels");
    const int multiplier = outChannels / inChannels;
    // A stored multiplier of 0 is taken as unset; any other value must agree with the filter.
    if (options->depth_multiplier() != 0 && options->depth_multiplier() != multiplier)
        c.fail("depth multiplier " + std::to_string(options->depth_multiplier()) + " does not match the filter");
    checkBias(c, 2, outChannels);
    OpParams& p = c.params();
    p.depthMultiplier = multiplier;
    setConvolutionWindow(c, *options, input, filter, outChannels);
    c.op().kind = OpKind::DepthwiseConv2D;
}

// The window is filter_height by filter_width, the stride comes from the options, and the channel
// count passes through unchanged.
void pool2D(OpChecker& c, OpKind kind) {
    c.requireCounts(1, 1, 1);
    const auto* options = c.source().builtin_options_as_Pool2DOptions();
    if (!options) c.fail("options are missing");
    const GraphTensor& input = c.floatInput(0);
    c.requireRank(input, 4, "input");
    OpParams& p = c.params();
    p.strideH = options->stride_h();
    p.strideW = options->stride_w();
    p.kernelH = options->filter_height();
    p.kernelW = options->filter_width();
    c.setActivation(options->fused_activation_function());
    const auto [oh, ow] = c.window2D(input, p.kernelH, p.kernelW, options->padding());
    c.expectOutputShape({input.shape[0], oh, ow, input.shape[3]});
    c.op().kind = kind;
}

// Only ADD or MUL reach here; kind picks which options table is read.
void binary(OpChecker& c, OpKind kind) {
    c.requireCounts(2, 2, 1);
    const GraphTensor& a = c.floatInput(0);
    const GraphTensor& b = c.floatInput(1);
    // Broadcasting by trailing dimensions; each pair equal or one of them 1.
    const std::size_t rank = std::max(a.shape.size(), b.shape.size());
    Shape out(rank);
    for (std::size_t i = 0; i < rank; ++i) {
        const int da = i < rank - a.shape.size() ? 1 : a.shape[i - (rank - a.shape.size())];
        const int db = i < rank - b.shape.size() ? 1 : b.shape[i - (rank - b.shape.size())];
        if (da != db && da != 1 && db != 1)
            c.fail("shapes " + shapeText(a.shape) + " and " + shapeText(b.shape) + " do not broadcast");
        out[i] = std::max(da, db);
    }
    // Options are optional here; without them no activation is fused.
    if (kind == OpKind::Add) {
        if (const auto* options = c.source().builtin_options_as_AddOptions())
            c.setActivation(options->fused_activation_function());
    } else if (const auto* options = c.source().builtin_options_as_MulOptions()) {
        c.setActivation(options->fused_activation_function());
    }
    c.expectOutputShape(out);
    c.op().kind = kind;
}

void pad(OpChecker& c) {
    c.requireCounts(2, 2, 1);
    const GraphTensor& input = c.floatInput(0);
    const GraphTensor& paddings = c.constantIntInput(1, "paddings");
    const int rank = static_cast<int>(input.shape.size());
    // Each row of paddings is (before, after) for one input dimension: [1,4,4,3] with rows
    // (0,0),(1,1),(1,1),(0,0) yields [1,6,6,3].
    if (paddings.shape != Shape{rank, 2}) c.fail("paddings must have shape [" + std::to_string(rank) + ",2]");
    OpParams& p = c.params();
    Shape out(rank);
    for (int i = 0; i < rank; ++i) {
        const std::int32_t before = paddings.intData[2 * i];
        const std::int32_t after = paddings.intData[2 * i + 1];
        if (before < 0 || after < 0) c.fail("negative padding");
        // Summed in 64 bits so large paddings cannot overflow int before the bound check.
        const std::int64_t size = static_cast<std::int64_t>(input.shape[i]) + before + after;
        if (size > static_cast<std::int64_t>(kMaxTensorElements)) c.fail("padding is too large");
        out[i] = static_cast<int>(size);
        p.padBefore.push_back(before);
        p.padAfter.push_back(after);
    }
    c.expectOutputShape(out);
    c.op().kind = OpKind::Pad;
}

// Shared by RELU, RELU6 and RELU_N1_TO_1; the output keeps the input shape and only the bounds
// differ.
void clamp(OpChecker& c, float low, float high) {
    c.requireCounts(1, 1, 1);
    c.expectOutputShape(c.floatInput(0).shape);
    c.params().outputMin = low;
    c.params().outputMax = high;
    c.op().kind = OpKind::Clamp;
}

// Takes no parameters; the output simply mirrors the input shape.
void logistic(OpChecker& c) {
    c.requireCounts(1, 1, 1);
    c.expectOutputShape(c.floatInput(0).shape);
    c.op().kind = OpKind::Logistic;
}

void mean(OpChecker& c) {
    c.requireCounts(2, 2, 1);
    const GraphTensor& input = c.floatInput(0);
    c.requireRank(input, 4, "input");
    const GraphTensor& axes = c.constantIntInput(1, "axes");
    std::vector<int> normalized;
    // Negative axes are shifted by the fixed rank 4 and then sorted, so {2,1}, {-3,-2} and {1,-2}
    // all pass, while {1,1,2} and {1,2,3} fail.
    for (const std::int32_t axis : axes.intData) normalized.push_back(axis < 0 ? axis + 4 : axis);
    std::sort(normalized.begin(), normalized.end());
    if (normalized != std::vector<int>{1, 2}) c.fail("only the mean over height and width (axes 1 and 2) is supported");
    const auto* options = c.source().builtin_options_as_ReducerOptions();
    // Without options keep_dims is false, so the output is [n, channels].
    const bool keepDims = options && options->keep_dims();
    const int n = input.shape[0], channels = input.shape[3];
    c.expectOutputShape(keepDims ? Shape{n, 1, 1, channels} : Shape{n, channels});
    c.op().kind = OpKind::Mean;
}

void fullyConnected(OpChecker& c) {
    c.requireCounts(2, 3, 1);
    const GraphTensor& input = c.floatInput(0);
    const GraphTensor& weights = c.constantFloatInput(1, "weights");
    c.requireRank(weights, 2, "weights");
    // Weights are [units, depth]; the input is read as rows of depth values.
    const int units = weights.shape[0];
    const int depth = weights.shape[1];
    checkBias(c, 2, units);
    const auto* options = c.source().builtin_options_as_FullyConnectedOptions();
    if (options) {
        if (options->weights_format() != 0) c.fail("only the default weights format is supported");
        c.setActivation(options->fused_activation_function());
    }
    const std::size_t elements = input.elementCount();
    // Example: input [1,7,7,64] with depth 3136 gives one row and output [1, units]; with depth
    // 100 it fails.
    if (elements % static_cast<std::size_t>(depth) != 0)
        c.fail("input " + shapeText(input.shape) + " is not a multiple of the weights depth " + std::to_string(depth));
    // keep_num_dims keeps the leading dimensions, so [2,5,64] with depth 64 becomes [2,5,units];
    // without it the rows are flattened to [rows, units].
    if (options && options->keep_num_dims()) {
        if (input.shape.empty() || input.shape.back() != depth) c.fail("input depth does not match the weights");
        Shape out = input.shape;
        out.back() = units;
        c.expectOutputShape(out);
    } else {
        c.expectOutputShape({static_cast<int>(elements / static_cast<std::size_t>(depth)), units});
    }
    c.op().kind = OpKind::FullyConnected;
}

void softmax(OpChecker& c) {
    c.requireCounts(1, 1, 1);
    const GraphTensor& input = c.floatInput(0);
    if (input.shape.empty()) c.fail("input must have at least one dimension");
    // Without options, beta keeps the value already in params, and the finiteness test still
    // applies to it.
    if (const auto* options = c.source().builtin_options_as_SoftmaxOptions()) c.params().beta = options->beta();
    if (!std::isfinite(c.params().beta)) c.fail("beta is not finite");
    c.expectOutputShape(input.shape);
    c.op().kind = OpKind::Softmax;
}

void reshape(OpChecker& c) {
    c.requireCounts(1, 2, 1);
    const GraphTensor& input = c.floatInput(0);
    if (c.hasInput(1)) {
        // Only the operand's type is checked; its values are never read, since the output's
        // declared shape decides the result.
        const GraphTensor& shape = c.tensor(c.op().inputs[1]);
        if (shape.type != TensorType::Int32) c.fail("shape operand must be int32");
    }
    // The declared output shape is concrete; it only has to hold the same elements.
    if (c.output().elementCount() != input.elementCount())
        c.fail("output shape " + shapeText(c.output().shape) + " does not hold the " +
               std::to_string(input.elementCount()) + " input elements");
    c.op().kind = OpKind::Reshape;
}

void resizeBilinear(OpChecker& c) {
    c.requireCounts(2, 2, 1);
    const GraphTensor& input = c.floatInput(0);
    c.requireRank(input, 4, "input");
    const GraphTensor& size = c.constantIntInput(1, "size");
    if (size.shape != Shape{2}) c.fail("size must have shape [2]");
    // Example: size (64,64) on [1,32,32,3] requires the output [1,64,64,3].
    if (size.intData[0] <= 0 || size.intData[1] <= 0) c.fail("size must be positive");
    const auto* options = c.source().builtin_options_as_ResizeBilinearOptions();
    OpParams& p = c.params();
    p.alignCorners = options && options->align_corners();
    p.halfPixelCenters = options && options->half_pixel_centers();
    // The two coordinate modes exclude each other; with neither set, both flags stay false.
    if (p.alignCorners && p.halfPixelCenters) c.fail("align_corners and half_pixel_centers cannot both be set");
    c.expectOutputShape({input.shape[0], size.intData[0], size.intData[1], input.shape[3]});
    c.op().kind = OpKind::ResizeBilinear;
}

void concatenation(OpChecker& c) {
    c.requireCounts(1, 64, 1);
    // Every input must be present: an omitted one (-1) is rejected even though requireCounts
    // allows it after the first.
    for (std::size_t i = 0; i < c.op().inputs.size(); ++i)
        if (!c.hasInput(i)) c.fail("input " + std::to_string(i) + " is missing");
    const auto* options = c.source().builtin_options_as_ConcatenationOptions();
    if (!options) c.fail("options are missing");
    const Shape first = c.floatInput(0).shape;
    const int rank = static_cast<int>(first.size());
    int axis = options->axis();
    // Negative axes count from the end: rank 4 and axis -1 give 3.
    if (axis < 0) axis += rank;
    if (axis < 0 || axis >= rank) c.fail("axis " + std::to_string(options->axis()) + " is out of range");
    Shape out = first;
    // Zeroed so the loop adds every input's extent, the first included: [1,4,4,8] and [1,4,4,16]
    // on axis 3 give [1,4,4,24].
    out[axis] = 0;
    for (std::size_t i = 0; i < c.op().inputs.size(); ++i) {
        const Shape& shape = c.floatInput(i).shape;
        if (static_cast<int>(shape.size()) != rank) c.fail("inputs differ in rank");
        for (int d = 0; d < rank; ++d)
            if (d != axis && shape[d] != first[d]) c.fail("inputs differ outside the axis");
        // Tests before adding, so the sum cannot overflow int.
        if (out[axis] > static_cast<int>(kMaxTensorElements) - shape[axis]) c.fail("output is too large");
        out[axis] += shape[axis];
    }
    c.params().axis = axis;
    c.setActivation(options->fused_activation_function());
    c.expectOutputShape(out);
    c.op().kind = OpKind::Concatenation;
}

using Rule = std::function<void(OpChecker&)>;

// Built once on first use and keyed by builtin code. DEQUANTIZE has no entry because the reader
// folds it before resolveOperator is called.
const std::map<int, Rule>& rules() {
    static const std::map<int, Rule> table = {
        {static_cast<int>(BuiltinOp::Conv2D), conv2D},
        {static_cast<int>(BuiltinOp::DepthwiseConv2D), depthwiseConv2D},
        {static_cast<int>(BuiltinOp::MaxPool2D), [](OpChecker& c) { pool2D(c, OpKind::MaxPool2D); }},
        {static_cast<int>(BuiltinOp::AveragePool2D), [](OpChecker& c) { pool2D(c, OpKind::AveragePool2D); }},
        {static_cast<int>(BuiltinOp::Add), [](OpChecker& c) { binary(c, OpKind::Add); }},
        {static_cast<int>(BuiltinOp::Mul), [](OpChecker& c) { binary(c, OpKind::Mul); }},
        {static_cast<int>(BuiltinOp::Pad), pad},
        {static_cast<int>(BuiltinOp::Relu),
         [](OpChecker& c) { clamp(c, 0.0f, std::numeric_limits<float>::infinity()); }},
        {static_cast<int>(BuiltinOp::Relu6), [](OpChecker& c) { clamp(c, 0.0f, 6.0f); }},
        {static_cast<int>(BuiltinOp::ReluN1To1), [](OpChecker& c) { clamp(c, -1.0f, 1.0f); }},
        {static_cast<int>(BuiltinOp::Logistic), logistic},
        {static_cast<int>(BuiltinOp::Mean), mean},
        {static_cast<int>(BuiltinOp::FullyConnected), fullyConnected},
        {static_cast<int>(BuiltinOp::Softmax), softmax},
        {static_cast<int>(BuiltinOp::Reshape), reshape},
        {static_cast<int>(BuiltinOp::ResizeBilinear), resizeBilinear},
        {static_cast<int>(BuiltinOp::Concatenation), concatenation},
    };
    return table;
}

}  // namespace

// A rule fills op in place and may throw part-way, leaving op with only some params set; the label
// in where prefixes every message.
void resolveOperator(Graph& graph, GraphOp& op, const fb::Operator& source, const std::string& where) {
    const auto& table = rules();
    const auto rule = table.find(op.builtinCode);
    if (rule == table.end()) throw ModelError(where + ": unsupported operator " + builtinOpName(op.builtinCode));
    OpChecker checker(graph, op, source, where);
    rule->second(checker);
}

}  // namespace tflr
