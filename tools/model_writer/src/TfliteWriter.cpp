/*
 * Serializes a Network into a TFLite-format flatbuffer and writes the bytes to disk. Writer first
 * declares every network tensor in index order. Each constant gets its own data buffer, and a
 * half-precision constant becomes a FLOAT16 tensor plus a DEQUANTIZE operator. Writer then turns
 * each layer, in order, into one operator, adding int32 constant tensors for paddings, reduction
 * axes, reshape shape and resize size. Operator codes are numbered by first use, tensors without
 * data share the empty buffer 0, and fileTensor_ maps network indices to file indices because
 * helper tensors shift the numbering.
 */
#include "model_writer/TfliteWriter.h"

#include "tflite_model_generated.h"

#include <cstring>
#include <fstream>
#include <map>
#include <stdexcept>

namespace mw {

namespace {

namespace fb = tflr::fb;

std::uint16_t floatToHalf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const std::uint32_t sign = (bits >> 16) & 0x8000u;
    const int exponent = static_cast<int>((bits >> 23) & 0xffu) - 127 + 15;
    std::uint32_t mantissa = bits & 0x7fffffu;
    // Infinity stays infinity; a NaN keeps a mantissa bit so it does not collapse into infinity.
    if (((bits >> 23) & 0xffu) == 0xffu) return static_cast<std::uint16_t>(sign | 0x7c00u | (mantissa ? 0x200u : 0));
    // Magnitudes of 2^16 or more become signed infinity.
    if (exponent >= 31) return static_cast<std::uint16_t>(sign | 0x7c00u);
    // Results below the smallest normal half become subnormals: the implicit leading 1 is restored
    // and the mantissa shifted right by 14 - exponent, which leaves it in units of 2^-24.
    if (exponent <= 0) {
        // An exponent below -10 means a magnitude under 2^-25, half the smallest subnormal, so it
        // rounds to signed zero; float subnormals also end here.
        if (exponent < -10) return static_cast<std::uint16_t>(sign);
        mantissa |= 0x800000u;
        const int shift = 14 - exponent;
        std::uint32_t half = mantissa >> shift;
        const std::uint32_t rest = mantissa & ((1u << shift) - 1);
        const std::uint32_t halfway = 1u << (shift - 1);
        // Rounds half to even on the dropped bits; a carry up to 0x400 yields the smallest normal
        // half.
        if (rest > halfway || (rest == halfway && (half & 1u))) ++half;
        return static_cast<std::uint16_t>(sign | half);
    }
    // Normal case: the rebiased exponent goes into bits 10 to 14 and the top 10 mantissa bits
    // below it.
    std::uint32_t half = sign | (static_cast<std::uint32_t>(exponent) << 10) | (mantissa >> 13);
    // The 13 dropped bits decide rounding; 0x1000 is exactly half a unit.
    const std::uint32_t rest = mantissa & 0x1fffu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u))) ++half;  // may carry into the exponent: correct
    return static_cast<std::uint16_t>(half);
}

fb::ActivationFunctionType activationOf(Activation activation) {
    switch (activation) {
        case Activation::None: return fb::ActivationFunctionType_NONE;
        case Activation::Relu: return fb::ActivationFunctionType_RELU;
        case Activation::Relu6: return fb::ActivationFunctionType_RELU6;
        case Activation::ReluN1To1: return fb::ActivationFunctionType_RELU_N1_TO_1;
    }
    // Reached only for values outside the four enumerators, which fall back to no activation.
    return fb::ActivationFunctionType_NONE;
}

// Any value other than Same is written as VALID.
fb::Padding paddingOf(Padding padding) { return padding == Padding::Same ? fb::Padding_SAME : fb::Padding_VALID; }

// Builtin codes of the file format.
enum Code : int {
    // Only operators the Writer emits are listed; the values are the format's builtin operator
    // numbers, so they must not be renumbered.
    kAdd = 0, kAveragePool = 1, kConcatenation = 2, kConv = 3, kDepthwise = 4, kDequantize = 6,
    kFullyConnected = 9, kLogistic = 14, kMaxPool = 17, kMul = 18, kRelu = 19, kRelu6 = 21, kReshape = 22,
    kResizeBilinear = 23, kSoftmax = 25, kPad = 34, kMean = 40,
};

// Holds a reference to the network, which must outlive it; writeTflite builds a fresh Writer for
// each call and calls write once.
class Writer {
public:
    explicit Writer(const Network& network) : net_(network) {}

    std::vector<std::uint8_t> write() {
        // Must be pushed before any addBuffer so that it gets index 0, the index declareTensor
        // gives every tensor without data.
        buffers_.push_back(fb::CreateBuffer(builder_));  // the empty sentinel
        // -1 marks network tensors not yet declared; after the loop every entry holds a file
        // index.
        fileTensor_.assign(net_.tensors.size(), -1);
        // All tensors are declared before any layer, so the DEQUANTIZE operators for half
        // constants come first in operators_ and precede the layers that read their output.
        for (std::size_t i = 0; i < net_.tensors.size(); ++i) declareTensor(static_cast<int>(i));
        for (const Layer& layer : net_.layers) writeLayer(layer);

        // The subgraph gets a single input, the network's input tensor.
        std::vector<std::int32_t> inputs{fileTensor_[net_.input]};
        std::vector<std::int32_t> outputs;
        for (const int out : net_.outputs) outputs.push_back(fileTensor_[out]);
        // Tensors, operators and strings must already exist in builder_ before the subgraph table
        // that refers to them.
        const auto subgraph = fb::CreateSubGraph(builder_, builder_.CreateVector(tensors_),
                                                 builder_.CreateVector(inputs), builder_.CreateVector(outputs),
                                                 builder_.CreateVector(operators_), builder_.CreateString("main"));
        std::vector<flatbuffers::Offset<fb::OperatorCode>> codes;
        for (const int code : codeOrder_)
            codes.push_back(fb::CreateOperatorCode(builder_, static_cast<std::int8_t>(code), 0, 1, code));
        // 3 is the schema version; the model has exactly one subgraph and carries the network's
        // description.
        const auto model = fb::CreateModel(builder_, 3, builder_.CreateVector(codes),
                                           builder_.CreateVector(std::vector{subgraph}),
                                           builder_.CreateString(net_.description), builder_.CreateVector(buffers_));
        fb::FinishModelBuffer(builder_, model);
        // Copies the finished bytes out, since builder_'s storage goes away with the Writer.
        return {builder_.GetBufferPointer(), builder_.GetBufferPointer() + builder_.GetSize()};
    }

private:
    // Returns the new buffer's index; because index 0 is the sentinel, data buffers start at 1.
    std::uint32_t addBuffer(const void* data, std::size_t bytes) {
        // Aligns the start of the raw bytes to 16 in the finished buffer, so float and half data
        // begin at an aligned offset.
        builder_.ForceVectorAlignment(bytes, 1, 16);
        const auto vector = builder_.CreateVector(static_cast<const std::uint8_t*>(data), bytes);
        buffers_.push_back(fb::CreateBuffer(builder_, vector));
        return static_cast<std::uint32_t>(buffers_.size() - 1);
    }

    // The file tensor index is the position in tensors_, which differs from the network index once
    // helper tensors are added.
    int addTensor(const std::string& name, const Shape& shape, fb::TensorType type, std::uint32_t buffer) {
        tensors_.push_back(fb::CreateTensor(builder_, builder_.CreateVector(shape), type, buffer,
                                            builder_.CreateString(name)));
        return static_cast<int>(tensors_.size() - 1);
    }

    int intConstant(const std::string& name, const Shape& shape, const std::vector<std::int32_t>& values) {
        // The raw int32 bytes are copied as held in memory, 4 bytes per value.
        const std::uint32_t buffer = addBuffer(values.data(), values.size() * 4);
        return addTensor(name, shape, fb::TensorType_INT32, buffer);
    }

    void declareTensor(int index) {
        const TensorDesc& tensor = net_.tensors[index];
        if (!tensor.constant) {
            // Non-constant tensors point at the empty buffer 0.
            fileTensor_[index] = addTensor(tensor.name, tensor.shape, fb::TensorType_FLOAT32, 0);
            return;
        }
        if (!tensor.half) {
            const std::uint32_t buffer = addBuffer(tensor.data.data(), tensor.data.size() * 4);
            fileTensor_[index] = addTensor(tensor.name, tensor.shape, fb::TensorType_FLOAT32, buffer);
            return;
        }
        std::vector<std::uint16_t> halves;
        for (const float v : tensor.data) halves.push_back(floatToHalf(v));
        const std::uint32_t buffer = addBuffer(halves.data(), halves.size() * 2);
        // Example: a half constant named w becomes w_fp16, FLOAT16 and holding the data, plus w,
        // FLOAT32 with no data, which DEQUANTIZE fills; fileTensor_ points at w, so layers read
        // float32.
        const int stored = addTensor(tensor.name + "_fp16", tensor.shape, fb::TensorType_FLOAT16, buffer);
        fileTensor_[index] = addTensor(tensor.name, tensor.shape, fb::TensorType_FLOAT32, 0);
        addOperator(kDequantize, {stored}, {fileTensor_[index]}, fb::BuiltinOptions_NONE, 0);
    }

    // Indexes the operator code table by first use: if DEQUANTIZE is emitted first it gets 0 and a
    // later convolution gets 1; repeated codes return the stored index.
    std::uint32_t codeIndex(int code) {
        const auto it = codeIndex_.find(code);
        if (it != codeIndex_.end()) return it->second;
        codeOrder_.push_back(code);
        return codeIndex_[code] = static_cast<std::uint32_t>(codeOrder_.size() - 1);
    }

    void addOperator(int code, const std::vector<std::int32_t>& inputs, const std::vector<std::int32_t>& outputs,
                     fb::BuiltinOptions optionsType, flatbuffers::uoffset_t options) {
        operators_.push_back(fb::CreateOperator(builder_, codeIndex(code), builder_.CreateVector(inputs),
                                                builder_.CreateVector(outputs), optionsType,
                                                flatbuffers::Offset<void>(options)));
    }

    // Negative network indices pass through as -1; any other index must already have been declared
    // by declareTensor.
    std::int32_t file(int tensor) const { return tensor < 0 ? -1 : fileTensor_[tensor]; }

    // Operators are appended in net_.layers order, which becomes their order in the file.
    void writeLayer(const Layer& layer) {
        std::vector<std::int32_t> inputs;
        for (const int in : layer.inputs) inputs.push_back(file(in));
        const std::vector<std::int32_t> outputs{file(layer.output)};
        // The output tensor's name prefixes helper constants, such as name + /paddings.
        const std::string& name = net_.tensors[layer.output].name;
        const auto act = activationOf(layer.activation);
        switch (layer.kind) {
            case LayerKind::Conv2D:
                addOperator(kConv, inputs, outputs, fb::BuiltinOptions_Conv2DOptions,
                            fb::CreateConv2DOptions(builder_, paddingOf(layer.padding), layer.strideW, layer.strideH,
                                                    act).o);
                break;
            case LayerKind::DepthwiseConv2D: {
                // The multiplier is filter channels over input channels: the sampler's [1,3,3,8]
                // filter on a 4-channel input gives 2.
                const int multiplier = net_.tensors[layer.inputs[1]].shape[3] / net_.tensors[layer.inputs[0]].shape[3];
                addOperator(kDepthwise, inputs, outputs, fb::BuiltinOptions_DepthwiseConv2DOptions,
                            fb::CreateDepthwiseConv2DOptions(builder_, paddingOf(layer.padding), layer.strideW,
                                                             layer.strideH, multiplier, act).o);
                break;
            }
            case LayerKind::Add:
                addOperator(kAdd, inputs, outputs, fb::BuiltinOptions_AddOptions,
                            fb::CreateAddOptions(builder_, act).o);
                break;
            case LayerKind::Mul:
                addOperator(kMul, inputs, outputs, fb::BuiltinOptions_MulOptions,
                            fb::CreateMulOptions(builder_, act).o);
                break;
            case LayerKind::Pad: {
                std::vector<std::int32_t> pads;
                // Flattens to before/after per dimension: {{0,0},{0,1},{0,1},{0,0}} becomes
                // 0,0,0,1,0,1,0,0 in a [4,2] int32 tensor appended as the second input.
                for (const auto& [before, after] : layer.pads) {
                    pads.push_back(before);
                    pads.push_back(after);
                }
                inputs.push_back(intConstant(name + "/paddings", {static_cast<int>(layer.pads.size()), 2}, pads));
                addOperator(kPad, inputs, outputs, fb::BuiltinOptions_PadOptions, fb::CreatePadOptions(builder_).o);
                break;
            }
            case LayerKind::Relu: addOperator(kRelu, inputs, outputs, fb::BuiltinOptions_NONE, 0); break;
            case LayerKind::Relu6: addOperator(kRelu6, inputs, outputs, fb::BuiltinOptions_NONE, 0); break;
            case LayerKind::Logistic: addOperator(kLogistic, inputs, outputs, fb::BuiltinOptions_NONE, 0); break;
            case LayerKind::MaxPool2D:
            case LayerKind::AveragePool2D:
                // Pool options take padding, stride width, stride height, filter width, filter
                // height and the activation, in that order.
                addOperator(layer.kind == LayerKind::MaxPool2D ? kMaxPool : kAveragePool, inputs, outputs,
                            fb::BuiltinOptions_Pool2DOptions,
                            fb::CreatePool2DOptions(builder_, paddingOf(layer.padding), layer.strideW, layer.strideH,
                                                    layer.filterW, layer.filterH, act).o);
                break;
            case LayerKind::Mean:
                // Always reduces axes 1 and 2, height and width in NHWC; keepDims decides whether
                // they remain as size 1.
                inputs.push_back(intConstant(name + "/axes", {2}, {1, 2}));
                addOperator(kMean, inputs, outputs, fb::BuiltinOptions_ReducerOptions,
                            fb::CreateReducerOptions(builder_, layer.keepDims).o);
                break;
            case LayerKind::FullyConnected:
                addOperator(kFullyConnected, inputs, outputs, fb::BuiltinOptions_FullyConnectedOptions,
                            fb::CreateFullyConnectedOptions(builder_, act).o);
                break;
            case LayerKind::Softmax:
                addOperator(kSoftmax, inputs, outputs, fb::BuiltinOptions_SoftmaxOptions,
                            fb::CreateSoftmaxOptions(builder_, layer.beta).o);
                break;
            case LayerKind::Reshape: {
                // The target shape comes from the output tensor and is given both as a shape input
                // and inside the options.
                const Shape& shape = net_.tensors[layer.output].shape;
                inputs.push_back(intConstant(name + "/shape", {static_cast<int>(shape.size())},
                                             std::vector<std::int32_t>(shape.begin(), shape.end())));
                addOperator(kReshape, inputs, outputs, fb::BuiltinOptions_ReshapeOptions,
                            fb::CreateReshapeOptions(builder_, builder_.CreateVector(shape)).o);
                break;
            }
            case LayerKind::ResizeBilinear: {
                const Shape& shape = net_.tensors[layer.output].shape;
                // The size input holds the output's height and width, e.g. [5,5] for the sampler's
                // upsampling.
                inputs.push_back(intConstant(name + "/size", {2}, {shape[1], shape[2]}));
                addOperator(kResizeBilinear, inputs, outputs, fb::BuiltinOptions_ResizeBilinearOptions,
                            fb::CreateResizeBilinearOptions(builder_, layer.alignCorners, layer.halfPixelCenters).o);
                break;
            }
            case LayerKind::Concatenation:
                addOperator(kConcatenation, inputs, outputs, fb::BuiltinOptions_ConcatenationOptions,
                            fb::CreateConcatenationOptions(builder_, layer.axis, act).o);
                break;
        }
    }

    const Network& net_;
    // Starts with 1 MiB of space and grows as the model needs.
    flatbuffers::FlatBufferBuilder builder_{1 << 20};
    std::vector<flatbuffers::Offset<fb::Buffer>> buffers_;
    std::vector<flatbuffers::Offset<fb::Tensor>> tensors_;
    std::vector<flatbuffers::Offset<fb::Operator>> operators_;
    // Indexed by network tensor; holds the file tensor index, or -1 before declaration.
    std::vector<int> fileTensor_;
    // Lists codes in table order; codeIndex_ is its reverse lookup.
    std::vector<int> codeOrder_;
    std::map<int, std::uint32_t> codeIndex_;
};

}  // namespace

std::vector<std::uint8_t> writeTflite(const Network& network) { return Writer(network).write(); }

// Truncates any existing file; throws std::runtime_error if the file cannot be opened or the write
// leaves the stream failed, so a short write is reported.
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace mw
