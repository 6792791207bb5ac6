#pragma once
// The same network defined on XNNPACK directly, as one would write it by hand for one known model:
// fixed buffers set up once, concatenated heads written straight into the output, no file, no checks.
// The runner's time is measured against it.

#include "model_writer/Network.h"

#include <span>
#include <vector>

struct xnn_runtime;
struct xnn_subgraph;

class HandBuiltXnn {
public:
    explicit HandBuiltXnn(const mw::Network& network);
    ~HandBuiltXnn();
    HandBuiltXnn(const HandBuiltXnn&) = delete;
    HandBuiltXnn& operator=(const HandBuiltXnn&) = delete;

    std::span<float> input() { return {input_.data(), inputSize_}; }
    const std::vector<float>& output(int index) const { return outputs_[index]; }
    void invoke();

private:
    void define(xnn_subgraph* subgraph, const mw::Layer& layer);
    std::uint32_t value(xnn_subgraph* subgraph, int tensor);

    const mw::Network& network_;
    std::vector<float> input_;
    std::size_t inputSize_ = 0;
    std::vector<std::vector<float>> outputs_;
    std::vector<std::uint32_t> ids_;
    std::vector<std::vector<float>> zeros_;  // constants the network does not hold (absent biases, beta)
    xnn_runtime* runtime_ = nullptr;
};
