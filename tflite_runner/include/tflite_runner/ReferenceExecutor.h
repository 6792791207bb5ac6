#pragma once
// Plain-loop executor of a Graph, written for clarity over speed and accumulating in double.
// It is the oracle the XNNPACK runner is checked against; nothing in the app runs it.

#include "tflite_runner/Graph.h"

#include <map>
#include <memory>
#include <span>
#include <vector>

namespace tflr {

class ReferenceExecutor {
public:
    explicit ReferenceExecutor(std::shared_ptr<const Graph> graph);
    static ReferenceExecutor fromBuffer(std::span<const std::uint8_t> bytes);

    const Graph& graph() const { return *graph_; }

    // Same contract as Interpreter::run.
    void run(std::span<const float> input, const std::map<int, std::span<float>>& outputs);

private:
    std::shared_ptr<const Graph> graph_;
    std::vector<std::vector<float>> values_;  // per computed tensor
};

}  // namespace tflr
