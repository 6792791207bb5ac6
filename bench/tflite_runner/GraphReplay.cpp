/*
 * Rebuilds a loaded tflr::Graph as an mw::Network by walking its ops in order and making one
 * NetBuilder call per op. A table maps each graph tensor index to its builder handle. The graph
 * input is registered first, constant tensors are added the first time an op reads them, and each
 * op's result is stored under its first output tensor. Fused activation and padding are recovered
 * from op parameters by two helpers. Every non-constant operand must be produced by an earlier op,
 * or the replay throws.
 */
#include "GraphReplay.h"

#include <cmath>
#include <stdexcept>

namespace {

// Recovers the fused activation from the clamp range in the op parameters. For example, min 0 with
// an infinite max gives Relu, and min 0 with max 6 gives Relu6; any other range maps to None.
mw::Activation activationOf(const tflr::OpParams& p) {
    if (p.outputMin == 0.0f && std::isinf(p.outputMax)) return mw::Activation::Relu;
    if (p.outputMin == 0.0f && p.outputMax == 6.0f) return mw::Activation::Relu6;
    if (p.outputMin == -1.0f && p.outputMax == 1.0f) return mw::Activation::ReluN1To1;
    return mw::Activation::None;
}

mw::Padding paddingOf(const tflr::OpParams& p) {
    return p.sameIsTensorFlowPadding ? mw::Padding::Same : mw::Padding::Valid;
}

}  // namespace

mw::Network replayGraph(const tflr::Graph& graph) {
    mw::NetBuilder net(graph.description);
    // -1 marks a tensor that has no builder handle yet.
    std::vector<int> handle(graph.tensors.size(), -1);
    handle[graph.input] = net.input(graph.tensors[graph.input].shape, graph.tensors[graph.input].name);
    // A negative tensor index stands for an absent optional operand and yields -1. Constants are
    // added on first use and cached, so a weight read by two ops is added once.
    auto operand = [&](int tensor) {
        if (tensor < 0) return -1;
        if (handle[tensor] < 0) {
            const tflr::GraphTensor& t = graph.tensors[tensor];
            // A non-constant tensor without a handle was not produced by any earlier op.
            if (!t.isConstant) throw std::logic_error("operand used before it is computed");
            handle[tensor] = net.constant(t.shape, t.floatData, t.name);
        }
        return handle[tensor];
    };
    for (const tflr::GraphOp& op : graph.ops) {
        const tflr::OpParams& p = op.params;
        // Only the first output of each op is recorded; Mean, Reshape and ResizeBilinear take
        // their target shape from it.
        const auto& outShape = graph.tensors[op.outputs[0]].shape;
        const int x = operand(op.inputs[0]);
        // Returns -1 when the op has no input i, so a missing bias reaches the builder as -1.
        auto input = [&](std::size_t i) { return i < op.inputs.size() ? operand(op.inputs[i]) : -1; };
        int y = -1;
        switch (op.kind) {
            case tflr::OpKind::Conv2D:
                y = net.conv2d(x, input(1), input(2), p.strideH, p.strideW, paddingOf(p), activationOf(p));
                break;
            case tflr::OpKind::DepthwiseConv2D:
                y = net.depthwiseConv2d(x, input(1), input(2), p.strideH, paddingOf(p), activationOf(p));
                break;
            case tflr::OpKind::Add: y = net.add(x, input(1), activationOf(p)); break;
            case tflr::OpKind::Mul: y = net.mul(x, input(1), activationOf(p)); break;
            case tflr::OpKind::Pad: {
                std::vector<std::pair<int, int>> pads;
                // Pairs padBefore[d] with padAfter[d] dimension by dimension, so padAfter must be
                // at least as long as padBefore.
                for (std::size_t d = 0; d < p.padBefore.size(); ++d) pads.push_back({p.padBefore[d], p.padAfter[d]});
                y = net.pad(x, pads);
                break;
            }
            case tflr::OpKind::Clamp:
                y = activationOf(p) == mw::Activation::Relu6 ? net.relu6(x) : net.relu(x);
                break;
            case tflr::OpKind::MaxPool2D:
                y = net.maxPool(x, p.kernelH, p.kernelW, p.strideH, p.strideW, paddingOf(p));
                break;
            case tflr::OpKind::AveragePool2D:
                y = net.averagePool(x, p.kernelH, p.kernelW, p.strideH, p.strideW, paddingOf(p));
                break;
            // keepDims is inferred from the output rank: a 4-D output means the reduced dimensions
            // were kept.
            case tflr::OpKind::Mean: y = net.mean(x, outShape.size() == 4); break;
            case tflr::OpKind::FullyConnected: y = net.fullyConnected(x, input(1), input(2), activationOf(p)); break;
            case tflr::OpKind::Softmax: y = net.softmax(x, p.beta); break;
            case tflr::OpKind::Reshape: y = net.reshape(x, outShape); break;
            case tflr::OpKind::ResizeBilinear:
                y = net.resizeBilinear(x, outShape[1], outShape[2], p.alignCorners, p.halfPixelCenters);
                break;
            case tflr::OpKind::Logistic: y = net.logistic(x); break;
            case tflr::OpKind::Concatenation: {
                std::vector<int> parts;
                // Unlike the other kinds, every input is an operand here, not just the first.
                for (const int in : op.inputs) parts.push_back(operand(in));
                y = net.concatenation(parts, p.axis);
                break;
            }
        }
        // y stays -1 if op.kind matched no case.
        handle[op.outputs[0]] = y;
    }
    for (const int out : graph.outputs) net.output(handle[out], graph.tensors[out].name);
    return net.take();
}
