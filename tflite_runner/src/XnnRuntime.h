#pragma once
// Executes a Graph with one XNNPACK subgraph runtime. Concatenations that produce a model output
// (XNNPACK of this vintage has no concatenate node) are done by copying their operands after the run.

#include "tflite_runner/Graph.h"

#include <map>
#include <memory>
#include <span>
#include <vector>

struct xnn_external_value;
struct xnn_runtime;
struct xnn_subgraph;
struct pthreadpool;

namespace tflr {

class XnnRuntime {
public:
    XnnRuntime(std::shared_ptr<const Graph> graph, int numThreads);
    ~XnnRuntime();
    XnnRuntime(const XnnRuntime&) = delete;
    XnnRuntime& operator=(const XnnRuntime&) = delete;

    // `outputs` maps a model output position to a buffer of exactly that output's element count.
    void run(std::span<const float> input, const std::map<int, std::span<float>>& outputs);

private:
    // A float buffer with the slack XNNPACK may read past the end of an array.
    struct PaddedBuffer {
        std::vector<float> storage;
        std::size_t size = 0;
        void allocate(std::size_t count);
        float* data() { return storage.data(); }
        const float* data() const { return storage.data(); }
    };

    // Where one external value of the runtime lives during a run.
    struct External {
        std::uint32_t xnnId = 0;
        int tensor = -1;
        int modelOutput = -1;     // position among the model outputs, or -1
        bool userBufferOk = false;  // nothing inside the runtime reads it, so the caller's buffer can take it
        int concat = -1;            // written straight into this deferred concatenation's output, when given
        std::size_t concatOffset = 0;
        PaddedBuffer staging;
    };

    // Operand of a concatenation done after the run.
    struct ConcatSource {
        bool fromInput = false;       // the model input
        const float* data = nullptr;  // a constant; else taken from `external`
        int external = -1;
        bool inPlace = false;  // the runtime writes it into the output directly
        std::size_t outer = 0, inner = 0;  // copied as outer blocks of `inner` floats
    };
    struct DeferredConcat {
        int modelOutput = -1;
        std::vector<ConcatSource> sources;
        float outputMin = 0, outputMax = 0;
    };

    void build();
    void defineNode(xnn_subgraph* subgraph, std::size_t opIndex);
    std::uint32_t valueFor(xnn_subgraph* subgraph, int tensor);
    std::uint32_t defineInternal(xnn_subgraph* subgraph, const std::vector<std::size_t>& dims);
    std::uint32_t defineStatic(xnn_subgraph* subgraph, std::vector<std::size_t> dims, const float* data,
                               std::size_t count);
    const float* externalData(int external, const std::map<int, std::span<float>>& outputs) const;

    std::shared_ptr<const Graph> graph_;
    pthreadpool* threadpool_ = nullptr;
    xnn_runtime* runtime_ = nullptr;

    std::vector<bool> opNeeded_;                   // leads to a model output
    std::vector<std::uint32_t> valueIds_;           // per tensor; XNN_INVALID_VALUE_ID until defined
    std::vector<std::unique_ptr<PaddedBuffer>> statics_;  // constant data handed to XNNPACK
    PaddedBuffer input_;  // the input, when the caller's buffer cannot be used in place
    std::uint32_t inputId_ = 0;
    std::vector<External> externals_;  // model outputs and concatenation operands
    std::vector<DeferredConcat> concats_;
    std::vector<xnn_external_value> bindings_;  // input, then externals, as the runtime was last set up
    bool bound_ = false;
};

}  // namespace tflr
