/*
 * Defines an mw::Network as an XNNPACK subgraph once, in the constructor, and turns it into a
 * runtime whose external tensors are bound to member buffers; invoke then only runs that runtime.
 * The constructor first picks the externals and defines them with fixed ids: the input, then each
 * output, or for an output produced by concatenation, each concatenated part pointed at its slice
 * of that output. It then calls define for every non-concatenation layer. define turns a layer
 * into XNNPACK nodes, and value defines internal or constant tensors on demand, caching their ids
 * by tensor index in ids_. Constant data, from the network or from zeros_, is passed by pointer.
 */
#include "HandBuiltXnn.h"

#include <xnnpack.h>

#include <limits>
#include <stdexcept>

namespace {

// Any non-success status becomes a runtime_error naming the failing step; the status code itself
// is dropped.
void check(xnn_status status, const char* what) {
    if (status != xnn_status_success) throw std::runtime_error(std::string("XNNPACK: ") + what);
}

// None gives (-inf, inf), which leaves the node output unclamped.
std::pair<float, float> bounds(mw::Activation activation) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    switch (activation) {
        case mw::Activation::Relu: return {0.0f, inf};
        case mw::Activation::Relu6: return {0.0f, 6.0f};
        case mw::Activation::ReluN1To1: return {-1.0f, 1.0f};
        case mw::Activation::None: break;
    }
    return {-inf, inf};
}

std::vector<std::size_t> dims(const mw::Shape& shape) { return {shape.begin(), shape.end()}; }

}  // namespace

HandBuiltXnn::HandBuiltXnn(const mw::Network& network) : network_(network) {
    check(xnn_initialize(nullptr), "initialize");
    const auto& tensors = network.tensors;
    inputSize_ = mw::elementCount(tensors[network.input].shape);
    // XNN_EXTRA_BYTES of slack are added because XNNPACK kernels may read past the end of their
    // input; input() exposes only the first inputSize_ elements.
    input_.assign(inputSize_ + XNN_EXTRA_BYTES / sizeof(float), 0.0f);
    // These buffers are never resized afterwards, so the pointers bound at setup stay valid.
    for (const int out : network.outputs) outputs_.emplace_back(mw::elementCount(tensors[out].shape));

    // External values: the input, then the outputs; the operands of an output concatenation are
    // externals bound to their slice of that output.
    std::vector<std::pair<int, float*>> externals{{network.input, input_.data()}};
    for (std::size_t o = 0; o < network.outputs.size(); ++o) {
        const int out = network.outputs[o];
        const mw::Layer* concat = nullptr;
        // If several concatenation layers write this output, the last one found is used.
        for (const mw::Layer& layer : network.layers)
            if (layer.output == out && layer.kind == mw::LayerKind::Concatenation) concat = &layer;
        if (!concat) {
            externals.push_back({out, outputs_[o].data()});
            continue;
        }
        float* slice = outputs_[o].data();
        // Parts are laid out one after another. For example, parts of 12 and 4 elements bind at
        // offsets 0 and 12 of a 16-element output.
        for (const int part : concat->inputs) {
            externals.push_back({part, slice});
            slice += mw::elementCount(tensors[part].shape);
        }
    }

    xnn_subgraph_t subgraph = nullptr;
    // Reserves external ids 0 to externals.size()-1.
    check(xnn_create_subgraph(static_cast<std::uint32_t>(externals.size()), 0, &subgraph), "subgraph");
    ids_.assign(tensors.size(), XNN_INVALID_VALUE_ID);
    for (std::uint32_t e = 0; e < externals.size(); ++e) {
        const auto d = dims(tensors[externals[e].first].shape);
        // The external id is the position in externals: 0 is the input and every later entry is an
        // output. The id is written into ids_ so value() will not redefine the tensor.
        check(xnn_define_tensor_value(subgraph, xnn_datatype_fp32, d.size(), d.data(), nullptr, e,
                                      e == 0 ? XNN_VALUE_FLAG_EXTERNAL_INPUT : XNN_VALUE_FLAG_EXTERNAL_OUTPUT,
                                      &ids_[externals[e].first]),
              "external");
    }
    // Concatenation layers get no node, since the parts of an output concatenation already write
    // into the output buffer.
    for (const mw::Layer& layer : network.layers)
        if (layer.kind != mw::LayerKind::Concatenation) define(subgraph, layer);
    // A null threadpool runs the runtime on the calling thread. The subgraph is deleted once the
    // runtime exists.
    check(xnn_create_runtime_v2(subgraph, nullptr, 0, &runtime_), "runtime");
    xnn_delete_subgraph(subgraph);

    std::vector<xnn_external_value> bindings;
    for (const auto& [tensor, data] : externals) bindings.push_back({ids_[tensor], data});
    // Setup is done once, so callers fill input() and read output() in place and never swap
    // buffers.
    check(xnn_setup_runtime(runtime_, bindings.size(), bindings.data()), "setup");
}

HandBuiltXnn::~HandBuiltXnn() {
    if (runtime_) xnn_delete_runtime(runtime_);
}

void HandBuiltXnn::invoke() { check(xnn_invoke_runtime(runtime_), "invoke"); }

std::uint32_t HandBuiltXnn::value(xnn_subgraph* subgraph, int tensor) {
    // Externals already have their ids, set in the constructor.
    if (ids_[tensor] != XNN_INVALID_VALUE_ID) return ids_[tensor];
    const mw::TensorDesc& t = network_.tensors[tensor];
    const auto d = dims(t.shape);
    // Constants pass their data pointer; other tensors get nullptr and become internal values,
    // with XNNPACK assigning the id.
    check(xnn_define_tensor_value(subgraph, xnn_datatype_fp32, d.size(), d.data(), t.constant ? t.data.data() : nullptr,
                                  XNN_INVALID_VALUE_ID, 0, &ids_[tensor]),
          "value");
    return ids_[tensor];
}

void HandBuiltXnn::define(xnn_subgraph* subgraph, const mw::Layer& layer) {
    const auto& tensors = network_.tensors;
    const mw::Shape& in = tensors[layer.inputs[0]].shape;
    const mw::Shape& out = tensors[layer.output].shape;
    // Defining the output here creates its value when it is first written, and later layers
    // reading it hit the cache.
    const std::uint32_t x = value(subgraph, layer.inputs[0]);
    const std::uint32_t y = value(subgraph, layer.output);
    const auto [low, high] = bounds(layer.activation);
    // SAME padding is expressed by the TensorFlow flag, with the explicit paddings left at zero.
    const std::uint32_t same = layer.padding == mw::Padding::Same ? XNN_FLAG_TENSORFLOW_SAME_PADDING : 0;
    // Uses the layer's bias input when there is one. Otherwise it defines a zero-filled buffer of
    // channels + 4 floats, kept in zeros_ so it lives as long as this object.
    auto bias = [&](int channels) {
        if (layer.inputs.size() > 2 && layer.inputs[2] >= 0) return value(subgraph, layer.inputs[2]);
        zeros_.emplace_back(channels + 4, 0.0f);
        std::uint32_t id;
        const std::size_t d[] = {static_cast<std::size_t>(channels)};
        check(xnn_define_tensor_value(subgraph, xnn_datatype_fp32, 1, d, zeros_.back().data(), XNN_INVALID_VALUE_ID, 0, &id),
              "bias");
        return id;
    };
    switch (layer.kind) {
        case mw::LayerKind::Conv2D: {
            const mw::Shape& f = tensors[layer.inputs[1]].shape;
            // Filter shape is read as [out channels, kernel H, kernel W, in channels], with one
            // group and dilation 1. For example, a [32,3,3,16] filter over 16 input channels
            // yields 32 output channels.
            check(xnn_define_convolution_2d(subgraph, 0, 0, 0, 0, f[1], f[2], layer.strideH, layer.strideW, 1, 1, 1, in[3],
                                            f[0], low, high, x, value(subgraph, layer.inputs[1]), bias(f[0]), y, same),
                  "conv");
            break;
        }
        case mw::LayerKind::DepthwiseConv2D: {
            const mw::Shape& f = tensors[layer.inputs[1]].shape;
            // The depth multiplier is the filter's last dimension divided by the input channels.
            // For example, a [1,3,3,64] filter over 32 channels gives multiplier 2.
            check(xnn_define_depthwise_convolution_2d(subgraph, 0, 0, 0, 0, f[1], f[2], layer.strideH, layer.strideW, 1,
                                                      1, f[3] / in[3], in[3], low, high, x,
                                                      value(subgraph, layer.inputs[1]), bias(f[3]), y, same),
                  "depthwise");
            break;
        }
        case mw::LayerKind::Add:
            check(xnn_define_add2(subgraph, low, high, x, value(subgraph, layer.inputs[1]), y, 0), "add");
            break;
        case mw::LayerKind::Mul:
            check(xnn_define_multiply2(subgraph, low, high, x, value(subgraph, layer.inputs[1]), y, 0), "mul");
            break;
        case mw::LayerKind::Pad: {
            std::vector<std::size_t> before, after;
            for (const auto& [b, a] : layer.pads) {
                before.push_back(b);
                after.push_back(a);
            }
            check(xnn_define_static_constant_pad(subgraph, before.data(), after.data(), 0.0f, x, y, 0), "pad");
            break;
        }
        case mw::LayerKind::Relu:
            check(xnn_define_clamp(subgraph, 0.0f, std::numeric_limits<float>::infinity(), x, y, 0), "relu");
            break;
        case mw::LayerKind::Relu6: check(xnn_define_clamp(subgraph, 0.0f, 6.0f, x, y, 0), "relu6"); break;
        case mw::LayerKind::Logistic: check(xnn_define_sigmoid(subgraph, x, y, 0), "sigmoid"); break;
        case mw::LayerKind::MaxPool2D:
            check(xnn_define_max_pooling_2d(subgraph, 0, 0, 0, 0, layer.filterH, layer.filterW, layer.strideH,
                                            layer.strideW, 1, 1, low, high, x, y, same),
                  "max pool");
            break;
        case mw::LayerKind::AveragePool2D:
            check(xnn_define_average_pooling_2d(subgraph, 0, 0, 0, 0, layer.filterH, layer.filterW, layer.strideH,
                                                layer.strideW, low, high, x, y, same),
                  "average pool");
            break;
        case mw::LayerKind::Mean: {
            // With kept dims, pooling writes [N,1,1,C] straight into y. Otherwise it pools into an
            // internal [N,1,1,C] value and reshapes that to the output shape, such as [N,C].
            if (layer.keepDims) {
                check(xnn_define_global_average_pooling_2d(subgraph, low, high, x, y, 0), "mean");
                break;
            }
            std::uint32_t pooled;
            const std::size_t d[] = {std::size_t(in[0]), 1, 1, std::size_t(in[3])};
            check(xnn_define_tensor_value(subgraph, xnn_datatype_fp32, 4, d, nullptr, XNN_INVALID_VALUE_ID, 0, &pooled),
                  "pooled");
            check(xnn_define_global_average_pooling_2d(subgraph, low, high, x, pooled, 0), "mean");
            const auto o = dims(out);
            check(xnn_define_static_reshape(subgraph, o.size(), o.data(), pooled, y, 0), "mean reshape");
            break;
        }
        case mw::LayerKind::FullyConnected: {
            const std::uint32_t b =
                layer.inputs.size() > 2 && layer.inputs[2] >= 0 ? value(subgraph, layer.inputs[2]) : XNN_INVALID_VALUE_ID;
            check(xnn_define_fully_connected(subgraph, low, high, x, value(subgraph, layer.inputs[1]), b, y,
                                             XNN_FLAG_TENSORFLOW_RESHAPE_2D),
                  "fully connected");
            break;
        }
        case mw::LayerKind::Softmax: {
            std::uint32_t scaled = x;
            // For beta other than 1, the input is first multiplied, without clamping, by a scalar
            // (0-dimensional) constant held in zeros_, giving softmax(beta * x).
            if (layer.beta != 1.0f) {
                zeros_.push_back({layer.beta, 0, 0, 0, 0});
                std::uint32_t beta;
                check(xnn_define_tensor_value(subgraph, xnn_datatype_fp32, 0, nullptr, zeros_.back().data(),
                                              XNN_INVALID_VALUE_ID, 0, &beta),
                      "beta");
                const auto d = dims(in);
                check(xnn_define_tensor_value(subgraph, xnn_datatype_fp32, d.size(), d.data(), nullptr,
                                              XNN_INVALID_VALUE_ID, 0, &scaled),
                      "scaled");
                check(xnn_define_multiply2(subgraph, -std::numeric_limits<float>::infinity(),
                                           std::numeric_limits<float>::infinity(), x, beta, scaled, 0),
                      "beta");
            }
            check(xnn_define_softmax(subgraph, scaled, y, 0), "softmax");
            break;
        }
        case mw::LayerKind::Reshape: {
            const auto o = dims(out);
            check(xnn_define_static_reshape(subgraph, o.size(), o.data(), x, y, 0), "reshape");
            break;
        }
        case mw::LayerKind::ResizeBilinear: {
            // alignCorners wins. With only halfPixelCenters, no flag is set; with neither, the
            // legacy TensorFlow mode is used.
            const std::uint32_t flags = layer.alignCorners       ? XNN_FLAG_ALIGN_CORNERS
                                        : layer.halfPixelCenters ? 0u
                                                                 : XNN_FLAG_TENSORFLOW_LEGACY_MODE;
            check(xnn_define_static_resize_bilinear_2d(subgraph, out[1], out[2], x, y, flags), "resize");
            break;
        }
        // No node is defined here; see the constructor.
        case mw::LayerKind::Concatenation: break;
    }
}
