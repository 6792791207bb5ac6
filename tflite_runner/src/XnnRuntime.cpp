/*
 * Executes a Graph through an XNNPACK subgraph and runtime. The constructor initialises the
 * library once per process and may create a thread pool. build then prunes operators that no model
 * output depends on, picks the tensors that cross the runtime boundary, defines one node per kept
 * operator and creates the runtime. Concatenations stay out of XNNPACK: their operands are
 * exported, and run assembles them afterwards, writing some straight into the caller's buffer. run
 * checks sizes, binds each boundary value to a caller buffer or padded staging, repeats setup only
 * when a pointer changed, invokes the runtime and copies the staged results out.
 */
#include "XnnRuntime.h"

#include <xnnpack.h>
#include <pthreadpool.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <numeric>
#include <set>
#include <string>

namespace tflr {

namespace {

[[noreturn]] void fail(const std::string& message) { throw ModelError(message); }

// call_once runs xnn_initialize a single time, even across threads. The saved status is checked on
// every call, so a failed initialisation keeps failing and is never retried.
void initializeXnnpack() {
    static std::once_flag once;
    static xnn_status status = xnn_status_success;
    std::call_once(once, [] { status = xnn_initialize(nullptr); });
    if (status != xnn_status_success)
        fail("XNNPACK could not be initialised (status " + std::to_string(status) + "); the CPU may be unsupported");
}

std::vector<std::size_t> dimsOf(const std::vector<int>& shape) {
    return std::vector<std::size_t>(shape.begin(), shape.end());
}

// XNNPACK may read up to XNN_EXTRA_BYTES past the end of an input. Those bytes are never used; the
// read only must not fault, which it cannot when they lie in the same (4 KiB or larger) page as the
// last element. Then the caller's buffer is used in place, else it is copied into a padded one.
bool overReadIsHarmless(std::span<const float> input) {
    constexpr std::uintptr_t kPage = 4096;
    // last is the address of the input's final byte. If that byte were at 8190 and the over-read
    // reached 16 bytes, the quotients would be 1 and 2, so the input would be copied.
    const auto last = reinterpret_cast<std::uintptr_t>(input.data() + input.size()) - 1;
    return last / kPage == (last + XNN_EXTRA_BYTES) / kPage;
}

}  // namespace

// size records the usable count. The vector is longer by XNN_EXTRA_BYTES worth of zeroed floats,
// so reads past size stay inside the allocation.
void XnnRuntime::PaddedBuffer::allocate(std::size_t count) {
    size = count;
    storage.assign(count + XNN_EXTRA_BYTES / sizeof(float), 0.0f);
}

XnnRuntime::XnnRuntime(std::shared_ptr<const Graph> graph, int numThreads) : graph_(std::move(graph)) {
    initializeXnnpack();
    // A request for one thread or fewer leaves threadpool_ null, and the runtime is then created
    // without a pool.
    if (numThreads > 1) {
        threadpool_ = pthreadpool_create(static_cast<std::size_t>(numThreads));
        if (!threadpool_) fail("could not create a thread pool of " + std::to_string(numThreads) + " threads");
    }
    // A destructor does not run when a constructor throws, so a runtime already created by build
    // and the pool are released here before the exception is rethrown.
    try {
        build();
    } catch (...) {
        if (runtime_) xnn_delete_runtime(runtime_);
        if (threadpool_) pthreadpool_destroy(threadpool_);
        throw;
    }
}

XnnRuntime::~XnnRuntime() {
    if (runtime_) xnn_delete_runtime(runtime_);
    if (threadpool_) pthreadpool_destroy(threadpool_);
}

void XnnRuntime::build() {
    const Graph& g = *graph_;
    // Only operators that lead to an output run: XNNPACK leaves results nobody reads without memory.
    std::vector<bool> needed(g.tensors.size(), false);
    for (const int out : g.outputs) needed[out] = true;
    opNeeded_.assign(g.ops.size(), false);
    // Walks the ops backwards, which requires producers to be stored before their consumers. An op
    // is kept when its first output is needed, and its inputs then become needed by earlier ops.
    for (std::size_t n = g.ops.size(); n-- > 0;) {
        const GraphOp& op = g.ops[n];
        if (!needed[op.outputs[0]]) continue;
        opNeeded_[n] = true;
        for (const int in : op.inputs)
            if (in >= 0) needed[in] = true;
    }

    // Counts reads by nodes that XNNPACK itself runs. Concatenations are excluded, because they
    // read their operands only after the run.
    std::vector<int> readers(g.tensors.size(), 0);  // how many nodes of the runtime read a tensor
    for (std::size_t n = 0; n < g.ops.size(); ++n)
        if (opNeeded_[n] && g.ops[n].kind != OpKind::Concatenation)
            for (const int in : g.ops[n].inputs)
                if (in >= 0) ++readers[in];

    auto modelOutputOf = [&](int tensor) {
        const auto it = std::find(g.outputs.begin(), g.outputs.end(), tensor);
        return it == g.outputs.end() ? -1 : static_cast<int>(it - g.outputs.begin());
    };
    // Maps each tensor to its slot in externals_, or -1. addExternal returns an existing slot, so
    // a tensor that is both a model output and a concatenation operand gets one external value.
    std::vector<int> externalOf(g.tensors.size(), -1);
    auto addExternal = [&](int tensor) {
        if (externalOf[tensor] >= 0) return externalOf[tensor];
        External external;
        external.tensor = tensor;
        external.modelOutput = modelOutputOf(tensor);
        // The runtime may write straight into the caller's buffer only for a model output that no
        // runtime node reads.
        external.userBufferOk = external.modelOutput >= 0 && readers[tensor] == 0;
        external.staging.allocate(g.tensors[tensor].elementCount());
        externals_.push_back(std::move(external));
        externalOf[tensor] = static_cast<int>(externals_.size() - 1);
        return externalOf[tensor];
    };

    // Concatenations become copies after the run; their operands must leave the runtime.
    std::set<int> concatOutputs;
    for (std::size_t n = 0; n < g.ops.size(); ++n) {
        const GraphOp& op = g.ops[n];
        if (op.kind != OpKind::Concatenation || !opNeeded_[n]) continue;
        const int out = op.outputs[0];
        // A concatenation's value exists only after the run, so it must be a model output that no
        // kept node reads. Its output tensor is then never defined in the subgraph.
        if (modelOutputOf(out) < 0 || readers[out] > 0)
            fail("operator " + std::to_string(n) +
                 " (CONCATENATION): only a concatenation that produces a model output is supported");
        concatOutputs.insert(out);
    }
    // Every model output except a concatenation result becomes external. So does every
    // non-constant concatenation operand other than the graph input, so that its data can be read
    // after the run.
    for (const int out : g.outputs)
        if (!concatOutputs.count(out)) addExternal(out);
    for (std::size_t n = 0; n < g.ops.size(); ++n) {
        const GraphOp& op = g.ops[n];
        if (op.kind != OpKind::Concatenation || !opNeeded_[n]) continue;
        for (const int in : op.inputs) {
            if (concatOutputs.count(in))
                fail("a concatenation reading another concatenation's output is not supported");
            if (in != g.input && !g.tensors[in].isConstant) addExternal(in);
        }
    }

    xnn_subgraph_t subgraph = nullptr;
    // Reserves one external id per boundary value: id 0 for the model input and 1..n for
    // externals_, matching the binding slots in the same order.
    if (xnn_create_subgraph(static_cast<std::uint32_t>(externals_.size() + 1), 0, &subgraph) != xnn_status_success)
        fail("XNNPACK could not create a subgraph");
    std::unique_ptr<xnn_subgraph, decltype(&xnn_delete_subgraph)> owner(subgraph, xnn_delete_subgraph);

    // Ids stay invalid until a tensor is defined, which lets valueFor define each tensor exactly
    // once.
    valueIds_.assign(g.tensors.size(), XNN_INVALID_VALUE_ID);
    input_.allocate(g.tensors[g.input].elementCount());
    const auto inputDims = dimsOf(g.tensors[g.input].shape);
    if (xnn_define_tensor_value(subgraph, xnn_datatype_fp32, inputDims.size(), inputDims.data(), nullptr, 0,
                                XNN_VALUE_FLAG_EXTERNAL_INPUT, &inputId_) != xnn_status_success)
        fail("XNNPACK rejected the model input");
    valueIds_[g.input] = inputId_;
    for (std::size_t e = 0; e < externals_.size(); ++e) {
        External& external = externals_[e];
        const auto dims = dimsOf(g.tensors[external.tensor].shape);
        // External e gets id e+1, so bindings_[e+1] refers to externals_[e].
        if (xnn_define_tensor_value(subgraph, xnn_datatype_fp32, dims.size(), dims.data(), nullptr,
                                    static_cast<std::uint32_t>(e + 1), XNN_VALUE_FLAG_EXTERNAL_OUTPUT,
                                    &external.xnnId) != xnn_status_success)
            fail("XNNPACK rejected output tensor '" + g.tensors[external.tensor].name + "'");
        valueIds_[external.tensor] = external.xnnId;
    }

    // Nodes are defined in graph order. Intermediate and constant tensors receive their ids lazily
    // inside defineNode.
    for (std::size_t n = 0; n < g.ops.size(); ++n)
        if (opNeeded_[n] && g.ops[n].kind != OpKind::Concatenation) defineNode(subgraph, n);

    const xnn_status status = xnn_create_runtime_v2(subgraph, threadpool_, 0, &runtime_);
    if (status != xnn_status_success)
        fail("XNNPACK could not build a runtime for the model (status " + std::to_string(status) + ")");
    // Data pointers start null and are filled by run before any setup.
    bindings_.push_back({inputId_, nullptr});
    for (const External& external : externals_) bindings_.push_back({external.xnnId, nullptr});

    // Copy plans of the deferred concatenations.
    for (std::size_t n = 0; n < g.ops.size(); ++n) {
        const GraphOp& op = g.ops[n];
        if (op.kind != OpKind::Concatenation || !opNeeded_[n]) continue;
        DeferredConcat concat;
        concat.modelOutput = modelOutputOf(op.outputs[0]);
        concat.outputMin = op.params.outputMin;
        concat.outputMax = op.params.outputMax;
        const auto& outShape = g.tensors[op.outputs[0]].shape;
        // outer is the product of the output dimensions before the axis. For output [2,5,4] on
        // axis 1, outer is 2 and each operand contributes its element count / 2 per block.
        const std::size_t outer = std::accumulate(outShape.begin(), outShape.begin() + op.params.axis,
                                                  std::size_t{1}, std::multiplies<>());
        // With one outer block and no clamp, each operand is one contiguous slice of the output: the
        // runtime can write operands that nothing else reads straight into it.
        const bool contiguous = outer == 1 && concat.outputMin == -std::numeric_limits<float>::infinity() &&
                                concat.outputMax == std::numeric_limits<float>::infinity();
        // offset is each operand's start within a single-block output, used when the runtime
        // writes that operand in place.
        std::size_t offset = 0;
        for (const int in : op.inputs) {
            const GraphTensor& tensor = g.tensors[in];
            ConcatSource source;
            source.outer = outer;
            source.inner = tensor.elementCount() / outer;
            if (in == g.input) {
                source.fromInput = true;
            } else if (tensor.isConstant) {
                source.data = tensor.floatData.data();
            } else {
                source.external = externalOf[in];
                External& external = externals_[source.external];
                // An operand is written in place only if it appears once in this concatenation, no
                // runtime node reads it, it is not a model output itself and no earlier
                // concatenation has claimed it. Any other operand is staged and copied after the
                // run.
                const bool onlyHere = std::count(op.inputs.begin(), op.inputs.end(), in) == 1 && readers[in] == 0 &&
                                      external.modelOutput < 0 && external.concat < 0;
                if (contiguous && onlyHere) {
                    external.concat = static_cast<int>(concats_.size());
                    external.concatOffset = offset;
                    source.inPlace = true;
                }
            }
            offset += tensor.elementCount();
            concat.sources.push_back(source);
        }
        concats_.push_back(std::move(concat));
    }
}

std::uint32_t XnnRuntime::defineInternal(xnn_subgraph* subgraph, const std::vector<std::size_t>& dims) {
    std::uint32_t id = XNN_INVALID_VALUE_ID;
    // The invalid external id and zero flags make this an internal value whose id XNNPACK assigns
    // and whose memory it manages.
    if (xnn_define_tensor_value(subgraph, xnn_datatype_fp32, dims.size(), dims.data(), nullptr,
                                XNN_INVALID_VALUE_ID, 0, &id) != xnn_status_success)
        fail("XNNPACK rejected an intermediate tensor");
    return id;
}

// Copies the data into a padded buffer that statics_ keeps alive as long as the object, since the
// subgraph is given the buffer's address. A null data pointer leaves the buffer zero-filled, which
// the zero bias relies on.
std::uint32_t XnnRuntime::defineStatic(xnn_subgraph* subgraph, std::vector<std::size_t> dims, const float* data,
                                       std::size_t count) {
    auto buffer = std::make_unique<PaddedBuffer>();
    buffer->allocate(count);
    if (data) std::copy(data, data + count, buffer->data());
    std::uint32_t id = XNN_INVALID_VALUE_ID;
    if (xnn_define_tensor_value(subgraph, xnn_datatype_fp32, dims.size(), dims.data(), buffer->data(),
                                XNN_INVALID_VALUE_ID, 0, &id) != xnn_status_success)
        fail("XNNPACK rejected a constant tensor");
    statics_.push_back(std::move(buffer));
    return id;
}

// Returns the existing id, or defines the tensor once: as static if it is constant, otherwise as
// internal. The input and the externals were already defined in build, so they are never
// redefined.
std::uint32_t XnnRuntime::valueFor(xnn_subgraph* subgraph, int tensor) {
    if (valueIds_[tensor] != XNN_INVALID_VALUE_ID) return valueIds_[tensor];
    const GraphTensor& t = graph_->tensors[tensor];
    valueIds_[tensor] = t.isConstant ? defineStatic(subgraph, dimsOf(t.shape), t.floatData.data(), t.elementCount())
                                     : defineInternal(subgraph, dimsOf(t.shape));
    return valueIds_[tensor];
}

void XnnRuntime::defineNode(xnn_subgraph* subgraph, std::size_t opIndex) {
    const GraphOp& op = graph_->ops[opIndex];
    const OpParams& p = op.params;
    const auto& tensors = graph_->tensors;
    const std::uint32_t in = valueFor(subgraph, op.inputs[0]);
    const std::uint32_t out = valueFor(subgraph, op.outputs[0]);
    const auto& inShape = tensors[op.inputs[0]].shape;
    const auto& outShape = tensors[op.outputs[0]].shape;
    // Convolutions always receive a bias value. Without a third input, a zero-filled static of the
    // given channel count is defined.
    auto bias = [&](int channels) {
        if (op.inputs.size() > 2 && op.inputs[2] >= 0) return valueFor(subgraph, op.inputs[2]);
        return defineStatic(subgraph, {static_cast<std::size_t>(channels)}, nullptr, channels);
    };

    xnn_status status = xnn_status_success;
    switch (op.kind) {
        case OpKind::Conv2D: {
            const auto& filter = tensors[op.inputs[1]].shape;
            // Uses a single group, takes the input channels from the input's last dimension and
            // the output channels from the filter's first.
            status = xnn_define_convolution_2d(
                subgraph, p.padding.top, p.padding.right, p.padding.bottom, p.padding.left, p.kernelH, p.kernelW,
                p.strideH, p.strideW, p.dilationH, p.dilationW, 1, inShape[3], filter[0], p.outputMin, p.outputMax,
                in, valueFor(subgraph, op.inputs[1]), bias(filter[0]), out, 0);
            break;
        }
        case OpKind::DepthwiseConv2D: {
            // The depthwise filter's last dimension is its output channel count, which sizes the
            // zero bias.
            const int channels = tensors[op.inputs[1]].shape[3];
            status = xnn_define_depthwise_convolution_2d(
                subgraph, p.padding.top, p.padding.right, p.padding.bottom, p.padding.left, p.kernelH, p.kernelW,
                p.strideH, p.strideW, p.dilationH, p.dilationW, p.depthMultiplier, inShape[3], p.outputMin,
                p.outputMax, in, valueFor(subgraph, op.inputs[1]), bias(channels), out, 0);
            break;
        }
        case OpKind::Add:
            status = xnn_define_add2(subgraph, p.outputMin, p.outputMax, in, valueFor(subgraph, op.inputs[1]), out, 0);
            break;
        case OpKind::Mul:
            status =
                xnn_define_multiply2(subgraph, p.outputMin, p.outputMax, in, valueFor(subgraph, op.inputs[1]), out, 0);
            break;
        case OpKind::Pad: {
            std::vector<std::size_t> before(p.padBefore.begin(), p.padBefore.end());
            std::vector<std::size_t> after(p.padAfter.begin(), p.padAfter.end());
            status = xnn_define_static_constant_pad(subgraph, before.data(), after.data(), 0.0f, in, out, 0);
            break;
        }
        case OpKind::Clamp:
            status = xnn_define_clamp(subgraph, p.outputMin, p.outputMax, in, out, 0);
            break;
        case OpKind::MaxPool2D:
            status = xnn_define_max_pooling_2d(subgraph, p.padding.top, p.padding.right, p.padding.bottom,
                                               p.padding.left, p.kernelH, p.kernelW, p.strideH, p.strideW, 1, 1,
                                               p.outputMin, p.outputMax, in, out, 0);
            break;
        case OpKind::AveragePool2D:
            status = xnn_define_average_pooling_2d(subgraph, p.padding.top, p.padding.right, p.padding.bottom,
                                                   p.padding.left, p.kernelH, p.kernelW, p.strideH, p.strideW,
                                                   p.outputMin, p.outputMax, in, out, 0);
            break;
        case OpKind::Mean: {
            // Global average pooling yields a 4D [N,1,1,C] value. A lower-rank declared output
            // gets a pooled intermediate followed by a static reshape. No clamp is applied, so the
            // limits are infinite.
            const bool keepDims = outShape.size() == 4;
            const std::uint32_t pooled =
                keepDims ? out
                         : defineInternal(subgraph, {std::size_t(inShape[0]), 1, 1, std::size_t(inShape[3])});
            status = xnn_define_global_average_pooling_2d(subgraph, -std::numeric_limits<float>::infinity(),
                                                          std::numeric_limits<float>::infinity(), in, pooled, 0);
            if (status == xnn_status_success && !keepDims) {
                const auto dims = dimsOf(outShape);
                status = xnn_define_static_reshape(subgraph, dims.size(), dims.data(), pooled, out, 0);
            }
            break;
        }
        case OpKind::FullyConnected: {
            const auto& weights = tensors[op.inputs[1]].shape;
            const std::size_t units = weights[0];
            // rows is the input's element count divided by the weight depth. With the TensorFlow
            // 2D reshape flag, XNNPACK flattens the input the same way. A 2x3x4 input with weights
            // [10,12] gives 2 rows, and a non-2D output reshapes a [2,10] intermediate.
            const std::size_t rows = tensors[op.inputs[0]].elementCount() / static_cast<std::size_t>(weights[1]);
            const bool plain = outShape.size() == 2;
            const std::uint32_t target = plain ? out : defineInternal(subgraph, {rows, units});
            const std::uint32_t biasId =
                op.inputs.size() > 2 && op.inputs[2] >= 0 ? valueFor(subgraph, op.inputs[2]) : XNN_INVALID_VALUE_ID;
            status = xnn_define_fully_connected(subgraph, p.outputMin, p.outputMax, in, valueFor(subgraph, op.inputs[1]),
                                                biasId, target, XNN_FLAG_TENSORFLOW_RESHAPE_2D);
            if (status == xnn_status_success && !plain) {
                const auto dims = dimsOf(outShape);
                status = xnn_define_static_reshape(subgraph, dims.size(), dims.data(), target, out, 0);
            }
            break;
        }
        case OpKind::Softmax: {
            std::uint32_t source = in;
            // The softmax node takes no beta. A beta other than 1 is first applied by multiplying
            // by a rank-0 static into an intermediate, and softmax then runs on the product.
            if (p.beta != 1.0f) {
                source = defineInternal(subgraph, dimsOf(inShape));
                const std::uint32_t beta = defineStatic(subgraph, {}, &p.beta, 1);
                status = xnn_define_multiply2(subgraph, -std::numeric_limits<float>::infinity(),
                                              std::numeric_limits<float>::infinity(), in, beta, source, 0);
            }
            if (status == xnn_status_success) status = xnn_define_softmax(subgraph, source, out, 0);
            break;
        }
        case OpKind::Reshape: {
            const auto dims = dimsOf(outShape);
            status = xnn_define_static_reshape(subgraph, dims.size(), dims.data(), in, out, 0);
            break;
        }
        case OpKind::ResizeBilinear: {
            // alignCorners takes precedence, half-pixel centres use XNNPACK's default behaviour,
            // and neither selects TensorFlow legacy mode. These are the same three cases that
            // sourceAxis handles in the reference executor.
            const std::uint32_t flags = p.alignCorners       ? XNN_FLAG_ALIGN_CORNERS
                                        : p.halfPixelCenters ? 0u
                                                             : XNN_FLAG_TENSORFLOW_LEGACY_MODE;
            status = xnn_define_static_resize_bilinear_2d(subgraph, outShape[1], outShape[2], in, out, flags);
            break;
        }
        case OpKind::Logistic:
            status = xnn_define_sigmoid(subgraph, in, out, 0);
            break;
        case OpKind::Concatenation:
            break;  // done after the run
    }
    if (status != xnn_status_success)
        fail("operator " + std::to_string(opIndex) + " (" + opKindName(op.kind) + "): XNNPACK rejected it (status " +
             std::to_string(status) + ")");
}

// Picks where an external value lives for this call. It is the caller's output buffer when direct
// writes are allowed and that output was requested. Otherwise it is its slice of a requested
// concatenation output when placed in place. Otherwise it is its staging buffer. Binding and
// read-back both call this, so they agree.
const float* XnnRuntime::externalData(int external, const std::map<int, std::span<float>>& outputs) const {
    const External& e = externals_[external];
    if (e.userBufferOk) {
        const auto it = outputs.find(e.modelOutput);
        if (it != outputs.end()) return it->second.data();
    }
    if (e.concat >= 0) {
        const auto it = outputs.find(concats_[e.concat].modelOutput);
        if (it != outputs.end()) return it->second.data() + e.concatOffset;
    }
    return e.staging.data();
}

void XnnRuntime::run(std::span<const float> input, const std::map<int, std::span<float>>& outputs) {
    const Graph& g = *graph_;
    if (input.size() != input_.size)
        fail("input has " + std::to_string(input.size()) + " values; the model takes " + std::to_string(input_.size));
    for (const auto& [index, buffer] : outputs) {
        if (index < 0 || static_cast<std::size_t>(index) >= g.outputs.size())
            fail("output " + std::to_string(index) + " does not exist");
        const std::size_t expected = g.tensors[g.outputs[index]].elementCount();
        if (buffer.size() != expected)
            fail("output " + std::to_string(index) + " buffer has " + std::to_string(buffer.size()) +
                 " values; the output has " + std::to_string(expected));
    }
    const float* inputData = input.data();
    // The caller's input is bound directly when the over-read stays within its page. Otherwise it
    // is copied into the padded input_ and bound from there.
    if (!overReadIsHarmless(input)) {
        std::copy(input.begin(), input.end(), input_.data());
        inputData = input_.data();
    }

    // Setup runs when the runtime has never been set up or any binding pointer differs from the
    // last call. bound_ is cleared first, so a failed setup forces a new one on the next call.
    bool rebind = !bound_;
    auto bind = [&](std::size_t slot, const float* data) {
        void* pointer = const_cast<float*>(data);
        if (bindings_[slot].data != pointer) {
            bindings_[slot].data = pointer;
            rebind = true;
        }
    };
    bind(0, inputData);
    for (std::size_t e = 0; e < externals_.size(); ++e) bind(e + 1, externalData(static_cast<int>(e), outputs));
    if (rebind) {
        bound_ = false;
        if (xnn_setup_runtime(runtime_, bindings_.size(), bindings_.data()) != xnn_status_success)
            fail("XNNPACK could not set up the run");
        bound_ = true;
    }
    if (xnn_invoke_runtime(runtime_) != xnn_status_success) fail("XNNPACK failed to run the model");

    // Copies staged model outputs to the caller. Outputs with userBufferOk were written directly
    // when requested and are skipped, and outputs the caller did not request are dropped.
    for (std::size_t e = 0; e < externals_.size(); ++e) {
        const External& external = externals_[e];
        if (external.userBufferOk || external.modelOutput < 0) continue;
        const auto it = outputs.find(external.modelOutput);
        if (it != outputs.end())
            std::copy(external.staging.data(), external.staging.data() + external.staging.size, it->second.data());
    }
    // Builds each requested concatenation block by block. In-place operands are already in the
    // target and are passed over by advancing the pointer. Every other operand is copied from the
    // bound input, constant data or the external's current location, and clamped on the way.
    for (const DeferredConcat& concat : concats_) {
        const auto it = outputs.find(concat.modelOutput);
        if (it == outputs.end()) continue;
        float* target = it->second.data();
        const std::size_t outer = concat.sources.front().outer;
        for (std::size_t o = 0; o < outer; ++o) {
            for (const ConcatSource& source : concat.sources) {
                if (source.inPlace) {
                    target += source.inner;
                    continue;
                }
                const float* from = (source.fromInput ? inputData
                                     : source.data    ? source.data
                                                      : externalData(source.external, outputs)) +
                                    o * source.inner;
                for (std::size_t k = 0; k < source.inner; ++k)
                    *target++ = std::clamp(from[k], concat.outputMin, concat.outputMax);
            }
        }
    }
}

}  // namespace tflr
