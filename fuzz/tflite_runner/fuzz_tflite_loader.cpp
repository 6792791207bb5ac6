// Feeds arbitrary bytes to the model loader. A file that loads must also build on XNNPACK (the loader's
// bound on a model's working tensors keeps that within memory) and, when small, run on both executors:
// validation has to rule out every shape the executors cannot handle.

#include "tflite_runner/Graph.h"
#include "tflite_runner/Interpreter.h"
#include "tflite_runner/ReferenceExecutor.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace {

// Rough multiply-adds of a run, to keep each input quick.
std::size_t workOf(const tflr::Graph& graph) {
    std::size_t work = 0;
    for (const tflr::GraphOp& op : graph.ops) {
        std::size_t perElement = 1;
        if (op.kind == tflr::OpKind::Conv2D || op.kind == tflr::OpKind::DepthwiseConv2D ||
            op.kind == tflr::OpKind::FullyConnected) {
            const auto& weights = graph.tensors[op.inputs[1]];
            perElement = weights.elementCount() / static_cast<std::size_t>(weights.shape.front());
        } else if (op.kind == tflr::OpKind::MaxPool2D || op.kind == tflr::OpKind::AveragePool2D) {
            perElement = static_cast<std::size_t>(op.params.kernelH) * op.params.kernelW;
        } else if (op.kind == tflr::OpKind::Mean) {
            perElement = graph.tensors[op.inputs[0]].elementCount();
        }
        work += graph.tensors[op.outputs[0]].elementCount() * perElement;
        if (work > (std::size_t{1} << 26)) return work;
    }
    return work;
}

void runBoth(tflr::Interpreter& interpreter, const tflr::Graph& graph) {
    tflr::ReferenceExecutor reference(std::make_shared<const tflr::Graph>(graph));
    const std::vector<float> input(interpreter.inputTensors()[0].elementCount(), 0.5f);
    std::vector<std::vector<float>> results, expected;
    std::map<int, std::span<float>> buffers, referenceBuffers;
    for (const auto& info : interpreter.outputTensors()) {
        results.emplace_back(info.elementCount());
        expected.emplace_back(info.elementCount());
    }
    for (std::size_t i = 0; i < results.size(); ++i) {
        buffers[static_cast<int>(i)] = results[i];
        referenceBuffers[static_cast<int>(i)] = expected[i];
    }
    interpreter.run(input, buffers);
    reference.run(input, referenceBuffers);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const tflr::Graph graph = tflr::loadGraph({data, size});
        auto interpreter = tflr::Interpreter::fromBuffer(std::vector<std::uint8_t>(data, data + size));
        // Only small graphs run, to keep each input quick.
        std::size_t elements = 0;
        for (const auto& tensor : graph.tensors) elements += tensor.elementCount();
        if (elements < (std::size_t{1} << 22) && workOf(graph) < (std::size_t{1} << 24)) runBoth(*interpreter, graph);
    } catch (const tflr::ModelError&) {
    }
    return 0;
}
