/*
 * Runs a loaded Graph operator by operator with plain loops that accumulate in double and store
 * float. The executor owns one float vector per non-constant tensor, sized once at construction.
 * run checks the input and output sizes, copies the input into its tensor's vector, then hands the
 * ops in stored order to an OpRunner. OpRunner reads each operand from a constant's stored data or
 * from those vectors, and writes the vector of the op's first output. Each op's inputs must
 * therefore be the model input, a constant, or the output of an earlier op. Requested outputs are
 * copied out at the end.
 */
#include "tflite_runner/ReferenceExecutor.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace tflr {

namespace {

[[noreturn]] void fail(const std::string& message) { throw ModelError(message); }

// Converts to float before clamping, so the op's fused activation limits apply to the rounded
// value.
float clampTo(double value, const OpParams& p) {
    return std::clamp(static_cast<float>(value), p.outputMin, p.outputMax);
}

// Reads the first four dimensions as batch, height, width and channels, so the shape needs at
// least four entries. at gives the row-major offset: for shape 1x4x5x3, (0,2,1,2) maps to
// ((0*4+2)*5+1)*3+2 = 35.
struct Nhwc {
    int n, h, w, c;
    explicit Nhwc(const std::vector<int>& shape) : n(shape[0]), h(shape[1]), w(shape[2]), c(shape[3]) {}
    std::size_t at(int b, int y, int x, int ch) const {
        return ((static_cast<std::size_t>(b) * h + y) * w + x) * c + ch;
    }
};

// Index of the same element in an operand broadcast to `out` (trailing dimensions aligned).
class BroadcastIndex {
public:
    // Walks the operand's dimensions from last to first and places each at the matching trailing
    // position of the output. A dimension of 1 gets stride 0, so every output index along it reads
    // the same element. Output dimensions the operand lacks keep stride 0. Example: operand [3,1]
    // against output [2,3,4] gives strides [0,1,0].
    BroadcastIndex(const std::vector<int>& operand, const std::vector<int>& out) : strides_(out.size(), 0) {
        std::size_t stride = 1;
        for (std::size_t i = operand.size(); i-- > 0;) {
            const std::size_t o = i + out.size() - operand.size();
            strides_[o] = operand[i] == 1 ? 0 : stride;
            stride *= static_cast<std::size_t>(operand[i]);
        }
    }
    // The dot product of the output index with the strides gives the operand's flat offset. The
    // index must have the output's rank.
    std::size_t map(const std::vector<int>& index) const {
        std::size_t flat = 0;
        for (std::size_t i = 0; i < index.size(); ++i) flat += strides_[i] * static_cast<std::size_t>(index[i]);
        return flat;
    }

private:
    std::vector<std::size_t> strides_;
};

// Advances a multi-index like an odometer, last dimension fastest, which matches row-major order.
// It returns false after wrapping past the final element, leaving the index all zeros. Callers use
// do/while so that the all-zero first index is also visited.
bool nextIndex(std::vector<int>& index, const std::vector<int>& shape) {
    for (std::size_t i = index.size(); i-- > 0;) {
        if (++index[i] < shape[i]) return true;
        index[i] = 0;
    }
    return false;
}

// Borrows the graph and the executor's value vectors for one run. Each kernel writes the value
// vector of the op's first output. That output must be non-constant, because constants get no
// value vector.
class OpRunner {
public:
    OpRunner(const Graph& graph, std::vector<std::vector<float>>& values) : graph_(graph), values_(values) {}

    // Constant tensors are read from their stored float data. All others are read from the vector
    // written earlier in this run, or from the input copied in by run.
    const float* in(int tensor) const {
        const GraphTensor& t = graph_.tensors[tensor];
        return t.isConstant ? t.floatData.data() : values_[tensor].data();
    }
    const std::vector<int>& shape(int tensor) const { return graph_.tensors[tensor].shape; }

    // Reshape copies the elements unchanged, because row-major order is the same under any shape.
    // Clamp passes an identity function, so only the clamp inside elementwise changes values.
    void run(const GraphOp& op) {
        float* out = values_[op.outputs[0]].data();
        switch (op.kind) {
            case OpKind::Conv2D: conv2D(op, out); break;
            case OpKind::DepthwiseConv2D: depthwise(op, out); break;
            case OpKind::Add:
            case OpKind::Mul: binary(op, out); break;
            case OpKind::Pad: pad(op, out); break;
            case OpKind::Clamp: elementwise(op, out, [](double x) { return x; }); break;
            case OpKind::Logistic: elementwise(op, out, [](double x) { return 1.0 / (1.0 + std::exp(-x)); }); break;
            case OpKind::MaxPool2D:
            case OpKind::AveragePool2D: pool(op, out); break;
            case OpKind::Mean: mean(op, out); break;
            case OpKind::FullyConnected: fullyConnected(op, out); break;
            case OpKind::Softmax: softmax(op, out); break;
            case OpKind::Reshape: {
                const float* src = in(op.inputs[0]);
                std::copy(src, src + graph_.tensors[op.inputs[0]].elementCount(), out);
                break;
            }
            case OpKind::ResizeBilinear: resizeBilinear(op, out); break;
            case OpKind::Concatenation: concatenation(op, out); break;
        }
    }

private:
    // The bias is the optional third input. A missing entry or a negative index means no bias, and
    // the sums then start at zero.
    const float* bias(const GraphOp& op) const {
        return op.inputs.size() > 2 && op.inputs[2] >= 0 ? in(op.inputs[2]) : nullptr;
    }

    void conv2D(const GraphOp& op, float* out) const {
        const OpParams& p = op.params;
        const Nhwc is(shape(op.inputs[0])), os(shape(op.outputs[0]));
        const float* x = in(op.inputs[0]);
        const float* w = in(op.inputs[1]);
        const float* b = bias(op);
        for (int n = 0; n < os.n; ++n)
            for (int oy = 0; oy < os.h; ++oy)
                for (int ox = 0; ox < os.w; ++ox)
                    for (int oc = 0; oc < os.c; ++oc) {
                        // The input row for kernel row ky is oy*strideH - padTop + ky*dilationH.
                        // With stride 2, pad 1 and dilation 1, output row 0 reads rows -1, 0 and
                        // 1. Row -1 is skipped, which gives zero padding without storing any.
                        double sum = b ? b[oc] : 0.0;
                        for (int ky = 0; ky < p.kernelH; ++ky) {
                            const int iy = oy * p.strideH - p.padding.top + ky * p.dilationH;
                            if (iy < 0 || iy >= is.h) continue;
                            for (int kx = 0; kx < p.kernelW; ++kx) {
                                const int ix = ox * p.strideW - p.padding.left + kx * p.dilationW;
                                if (ix < 0 || ix >= is.w) continue;
                                const float* xp = x + is.at(n, iy, ix, 0);
                                // Filter layout is [outChannel][kernelH][kernelW][inChannel], so
                                // all input channels of one tap are contiguous, like the input
                                // pixel.
                                const float* wp = w + ((static_cast<std::size_t>(oc) * p.kernelH + ky) * p.kernelW + kx) * is.c;
                                for (int ic = 0; ic < is.c; ++ic) sum += double(xp[ic]) * wp[ic];
                            }
                        }
                        out[os.at(n, oy, ox, oc)] = clampTo(sum, p);
                    }
    }

    void depthwise(const GraphOp& op, float* out) const {
        const OpParams& p = op.params;
        const Nhwc is(shape(op.inputs[0])), os(shape(op.outputs[0]));
        const float* x = in(op.inputs[0]);
        const float* w = in(op.inputs[1]);
        const float* b = bias(op);
        for (int n = 0; n < os.n; ++n)
            for (int oy = 0; oy < os.h; ++oy)
                for (int ox = 0; ox < os.w; ++ox)
                    for (int oc = 0; oc < os.c; ++oc) {
                        // Output channel oc reads input channel oc / depthMultiplier. With
                        // multiplier 2, output channels 0 and 1 both come from input channel 0.
                        const int ic = oc / p.depthMultiplier;
                        double sum = b ? b[oc] : 0.0;
                        for (int ky = 0; ky < p.kernelH; ++ky) {
                            const int iy = oy * p.strideH - p.padding.top + ky * p.dilationH;
                            if (iy < 0 || iy >= is.h) continue;
                            for (int kx = 0; kx < p.kernelW; ++kx) {
                                const int ix = ox * p.strideW - p.padding.left + kx * p.dilationW;
                                if (ix < 0 || ix >= is.w) continue;
                                // Depthwise filter layout is [kernelH][kernelW][outChannel], so
                                // the output channel is the innermost index.
                                sum += double(x[is.at(n, iy, ix, ic)]) *
                                       w[(static_cast<std::size_t>(ky) * p.kernelW + kx) * os.c + oc];
                            }
                        }
                        out[os.at(n, oy, ox, oc)] = clampTo(sum, p);
                    }
    }

    // Visits output indices in row-major order, so flat always equals the output offset. Each
    // index is mapped into both operands through their own broadcast strides. Add and Mul share
    // this loop and differ only in how the two values are combined.
    void binary(const GraphOp& op, float* out) const {
        const auto& outShape = shape(op.outputs[0]);
        const BroadcastIndex ia(shape(op.inputs[0]), outShape), ib(shape(op.inputs[1]), outShape);
        const float* a = in(op.inputs[0]);
        const float* b = in(op.inputs[1]);
        std::vector<int> index(outShape.size(), 0);
        std::size_t flat = 0;
        do {
            const double x = a[ia.map(index)], y = b[ib.map(index)];
            out[flat++] = clampTo(op.kind == OpKind::Add ? x + y : x * y, op.params);
        } while (nextIndex(index, outShape));
    }

    // Zero-fills the whole output, then copies each input element to its index shifted by
    // padBefore in every dimension. padAfter needs no work, because those cells keep their zeros.
    // Example: input [2] padded 1 before into [5] puts x[0] and x[1] at offsets 1 and 2.
    void pad(const GraphOp& op, float* out) const {
        const auto& inShape = shape(op.inputs[0]);
        const auto& outShape = shape(op.outputs[0]);
        std::fill(out, out + graph_.tensors[op.outputs[0]].elementCount(), 0.0f);
        const float* x = in(op.inputs[0]);
        std::vector<int> index(inShape.size(), 0);
        std::size_t flat = 0;
        do {
            std::size_t target = 0;
            for (std::size_t d = 0; d < index.size(); ++d)
                target = target * outShape[d] + static_cast<std::size_t>(index[d] + op.params.padBefore[d]);
            out[target] = x[flat++];
        } while (nextIndex(index, inShape));
    }

    template <typename F>
    void elementwise(const GraphOp& op, float* out, F f) const {
        const float* x = in(op.inputs[0]);
        // Iterates over the output's element count and reads the input at the same offsets, so
        // input and output must hold the same number of elements.
        const std::size_t count = graph_.tensors[op.outputs[0]].elementCount();
        for (std::size_t i = 0; i < count; ++i) out[i] = clampTo(f(double(x[i])), op.params);
    }

    void pool(const GraphOp& op, float* out) const {
        const OpParams& p = op.params;
        const Nhwc is(shape(op.inputs[0])), os(shape(op.outputs[0]));
        const float* x = in(op.inputs[0]);
        const bool isMax = op.kind == OpKind::MaxPool2D;
        for (int n = 0; n < os.n; ++n)
            for (int oy = 0; oy < os.h; ++oy)
                for (int ox = 0; ox < os.w; ++ox)
                    for (int c = 0; c < os.c; ++c) {
                        // Max starts at minus infinity so that any input value replaces it.
                        // Pooling windows use no dilation.
                        double acc = isMax ? -INFINITY : 0.0;
                        int count = 0;  // padding never takes part
                        for (int ky = 0; ky < p.kernelH; ++ky) {
                            const int iy = oy * p.strideH - p.padding.top + ky;
                            if (iy < 0 || iy >= is.h) continue;
                            for (int kx = 0; kx < p.kernelW; ++kx) {
                                const int ix = ox * p.strideW - p.padding.left + kx;
                                if (ix < 0 || ix >= is.w) continue;
                                const double v = x[is.at(n, iy, ix, c)];
                                acc = isMax ? std::max(acc, v) : acc + v;
                                ++count;
                            }
                        }
                        // An average divides only by the in-range positions. For a 3x3 window with
                        // padding 1 at a corner, four positions fall inside the input, so it
                        // divides by 4. A window with no in-range position gives 0.
                        const double value = isMax ? acc : (count ? acc / count : 0.0);
                        out[os.at(n, oy, ox, c)] = clampTo(value, p);
                    }
    }

    // Averages over every height and width position for each batch and channel of an NHWC input.
    // The result is written as a flat [batch][channel] array whatever the declared output rank,
    // and it is not clamped.
    void mean(const GraphOp& op, float* out) const {
        const Nhwc is(shape(op.inputs[0]));
        const float* x = in(op.inputs[0]);
        for (int n = 0; n < is.n; ++n)
            for (int c = 0; c < is.c; ++c) {
                double sum = 0.0;
                for (int y = 0; y < is.h; ++y)
                    for (int xx = 0; xx < is.w; ++xx) sum += x[is.at(n, y, xx, c)];
                out[static_cast<std::size_t>(n) * is.c + c] = static_cast<float>(sum / (double(is.h) * is.w));
            }
    }

    void fullyConnected(const GraphOp& op, float* out) const {
        const auto& weights = shape(op.inputs[1]);
        // Weights are [units][depth]. The input is treated as rows of depth values: a 2x3x4 input
        // with depth 12 gives 2 rows.
        const std::size_t units = weights[0], depth = weights[1];
        const std::size_t rows = graph_.tensors[op.inputs[0]].elementCount() / depth;
        const float* x = in(op.inputs[0]);
        const float* w = in(op.inputs[1]);
        const float* b = bias(op);
        for (std::size_t r = 0; r < rows; ++r)
            for (std::size_t u = 0; u < units; ++u) {
                double sum = b ? b[u] : 0.0;
                for (std::size_t k = 0; k < depth; ++k) sum += double(x[r * depth + k]) * w[u * depth + k];
                out[r * units + u] = clampTo(sum, op.params);
            }
    }

    // Normalises along the last dimension only. Subtracting the row maximum keeps
    // beta*(row[k]-top) at or below zero for positive beta, so exp cannot overflow. The shift
    // cancels in the ratio and does not change the result.
    void softmax(const GraphOp& op, float* out) const {
        const auto& s = shape(op.inputs[0]);
        const std::size_t depth = s.back();
        const std::size_t rows = graph_.tensors[op.inputs[0]].elementCount() / depth;
        const float* x = in(op.inputs[0]);
        const double beta = op.params.beta;
        for (std::size_t r = 0; r < rows; ++r) {
            const float* row = x + r * depth;
            const double top = *std::max_element(row, row + depth);
            double sum = 0.0;
            for (std::size_t k = 0; k < depth; ++k) sum += std::exp(beta * (row[k] - top));
            for (std::size_t k = 0; k < depth; ++k)
                out[r * depth + k] = static_cast<float>(std::exp(beta * (row[k] - top)) / sum);
        }
    }

    // Source coordinate of one output coordinate along an axis, as the format's resize defines it.
    static void sourceAxis(int outIndex, int inSize, int outSize, const OpParams& p, int& low, int& high,
                           double& fraction) {
        // With alignCorners, the first and last outputs land on the first and last inputs: 3
        // inputs to 5 outputs gives scale 2/4 = 0.5. Otherwise the scale is in/out: 4 to 8 gives
        // 0.5. With half-pixel centres, output 0 then sits at 0.5*0.5-0.5 = -0.25.
        const double scale = (p.alignCorners && outSize > 1) ? double(inSize - 1) / (outSize - 1)
                                                             : double(inSize) / outSize;
        const double position = p.halfPixelCenters ? (outIndex + 0.5) * scale - 0.5 : outIndex * scale;
        const double floored = std::floor(position);
        // low and high are clamped into the input, so positions before the first or past the last
        // sample reuse the edge sample. fraction is the weight given to high.
        low = std::max(static_cast<int>(floored), 0);
        high = std::min(static_cast<int>(std::ceil(position)), inSize - 1);
        fraction = position - low;
    }

    // Source rows and columns depend only on the output coordinate, so each is computed once per
    // output row or column and shared across batch and channel. Each output interpolates along x
    // in the two source rows, then blends those results along y.
    void resizeBilinear(const GraphOp& op, float* out) const {
        const Nhwc is(shape(op.inputs[0])), os(shape(op.outputs[0]));
        const float* x = in(op.inputs[0]);
        for (int oy = 0; oy < os.h; ++oy) {
            int y0, y1;
            double fy;
            sourceAxis(oy, is.h, os.h, op.params, y0, y1, fy);
            for (int ox = 0; ox < os.w; ++ox) {
                int x0, x1;
                double fx;
                sourceAxis(ox, is.w, os.w, op.params, x0, x1, fx);
                for (int n = 0; n < os.n; ++n)
                    for (int c = 0; c < os.c; ++c) {
                        const double top = x[is.at(n, y0, x0, c)] * (1 - fx) + x[is.at(n, y0, x1, c)] * fx;
                        const double bottom = x[is.at(n, y1, x0, c)] * (1 - fx) + x[is.at(n, y1, x1, c)] * fx;
                        out[os.at(n, oy, ox, c)] = static_cast<float>(top * (1 - fy) + bottom * fy);
                    }
            }
        }
    }

    // Treats the output as outer blocks, where outer is the product of the dimensions before the
    // axis. Each block holds every input's slice in input order, and a slice is that input's
    // element count divided by outer. Concatenating [2,3] and [2,1] on axis 1 gives outer 2, with
    // 3 and then 1 values per row.
    void concatenation(const GraphOp& op, float* out) const {
        const auto& outShape = shape(op.outputs[0]);
        std::size_t outer = 1;
        for (int d = 0; d < op.params.axis; ++d) outer *= static_cast<std::size_t>(outShape[d]);
        for (std::size_t o = 0; o < outer; ++o)
            for (const int input : op.inputs) {
                const std::size_t inner = graph_.tensors[input].elementCount() / outer;
                const float* src = in(input) + o * inner;
                for (std::size_t k = 0; k < inner; ++k) *out++ = clampTo(src[k], op.params);
            }
    }

    const Graph& graph_;
    std::vector<std::vector<float>>& values_;
};

}  // namespace

// Allocates a zeroed value vector for every non-constant tensor. Constants keep empty vectors,
// because in() reads them from the graph.
ReferenceExecutor::ReferenceExecutor(std::shared_ptr<const Graph> graph) : graph_(std::move(graph)) {
    values_.resize(graph_->tensors.size());
    for (std::size_t i = 0; i < graph_->tensors.size(); ++i)
        if (!graph_->tensors[i].isConstant) values_[i].assign(graph_->tensors[i].elementCount(), 0.0f);
}

// Parses the bytes with loadGraph, which can throw, and shares the resulting graph with the new
// executor.
ReferenceExecutor ReferenceExecutor::fromBuffer(std::span<const std::uint8_t> bytes) {
    return ReferenceExecutor(std::make_shared<const Graph>(loadGraph(bytes)));
}

// All sizes are checked before anything is written, so a rejected call changes no state. Output
// keys index the graph's output list, not tensors, and only the listed outputs are copied.
void ReferenceExecutor::run(std::span<const float> input, const std::map<int, std::span<float>>& outputs) {
    const Graph& g = *graph_;
    if (input.size() != values_[g.input].size())
        fail("input has " + std::to_string(input.size()) + " values; the model takes " +
             std::to_string(values_[g.input].size()));
    for (const auto& [index, buffer] : outputs) {
        if (index < 0 || static_cast<std::size_t>(index) >= g.outputs.size())
            fail("output " + std::to_string(index) + " does not exist");
        if (buffer.size() != values_[g.outputs[index]].size())
            fail("output " + std::to_string(index) + " buffer has the wrong size");
    }
    std::copy(input.begin(), input.end(), values_[g.input].begin());
    OpRunner runner(g, values_);
    for (const GraphOp& op : g.ops) runner.run(op);
    for (const auto& [index, buffer] : outputs) {
        const auto& value = values_[g.outputs[index]];
        std::copy(value.begin(), value.end(), buffer.begin());
    }
}

}  // namespace tflr
