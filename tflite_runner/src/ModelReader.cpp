// Reads a model file into a Graph. Every offset is checked by the flatbuffers verifier before any
// field is read; every index, size and shape is checked here before it is used.

#include "OpRules.h"
#include "Half.h"
#include "tflite_runner/Graph.h"
#include "tflite_model_generated.h"

#include <cstring>
#include <limits>
#include <string>

namespace tflr {

namespace {

// Marked noreturn so callers can fail inside value-returning paths without a dummy return.
[[noreturn]] void fail(const std::string& message) { throw ModelError(message); }

// Types outside the listed ones become Other, whose element size is 0, so a tensor of such a type
// that carries data is rejected by readConstant.
TensorType tensorTypeOf(fb::TensorType type) {
    switch (type) {
        case fb::TensorType_FLOAT32: return TensorType::Float32;
        case fb::TensorType_FLOAT16: return TensorType::Float16;
        case fb::TensorType_INT32: return TensorType::Int32;
        case fb::TensorType_UINT8: return TensorType::UInt8;
        case fb::TensorType_INT8: return TensorType::Int8;
        case fb::TensorType_INT64: return TensorType::Int64;
        case fb::TensorType_BOOL: return TensorType::Bool;
        default: return TensorType::Other;
    }
}

// Holds a non-owning view of the bytes and flatbuffer pointers into them, so it must not outlive
// the buffer; read() moves graph_ out and is meant to run once.
class ModelReader {
public:
    explicit ModelReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // The steps depend on each other: verification must precede GetModel, readTensors fills the
    // types and constant flags the input and output checks need, readOperators builds available_
    // for checkOutputsComputed, and the working size is summed only after dequantized weights are
    // marked constant.
    Graph read() {
        verifyStructure();
        model_ = fb::GetModel(bytes_.data());
        if (model_->version() != 3) fail("unsupported model format version " + std::to_string(model_->version()));
        const auto* subgraphs = model_->subgraphs();
        if (!subgraphs || subgraphs->size() == 0) fail("model has no subgraph");
        // Only the first subgraph is read; any others are ignored.
        subgraph_ = subgraphs->Get(0);
        if (model_->description()) graph_.description = model_->description()->str();

        readTensors();
        readInputsAndOutputs();
        readOperators();
        checkOutputsComputed();
        checkWorkingSize();
        return std::move(graph_);
    }

private:
    void verifyStructure() {
        // Fewer than 8 bytes cannot hold the root offset and the four-byte file identifier that
        // ModelBufferHasIdentifier reads.
        if (bytes_.size() < 8) fail("model file is too short (" + std::to_string(bytes_.size()) + " bytes)");
        if (bytes_.size() >= FLATBUFFERS_MAX_BUFFER_SIZE) fail("model file is too large");
        if (!fb::ModelBufferHasIdentifier(bytes_.data()))
            fail("not a TensorFlow Lite model (file identifier TFL3 missing)");
        // The depth and table limits bound how much work a crafted file can make the verifier do.
        flatbuffers::Verifier verifier(bytes_.data(), bytes_.size(), /*max_depth=*/64, /*max_tables=*/4'000'000);
        if (!fb::VerifyModelBuffer(verifier)) fail("model file is corrupt (flatbuffer verification failed)");
    }

    // Example: "tensor 5 'conv1'", or just "tensor 5" for an unnamed tensor; the name comes from
    // graph_, so that entry must already be filled.
    std::string tensorLabel(std::size_t index) const {
        const auto& name = graph_.tensors[index].name;
        return "tensor " + std::to_string(index) + (name.empty() ? "" : " '" + name + "'");
    }

    void readTensors() {
        const auto* tensors = subgraph_->tensors();
        if (!tensors || tensors->size() == 0) fail("subgraph has no tensors");
        const auto* buffers = model_->buffers();
        graph_.tensors.resize(tensors->size());
        for (flatbuffers::uoffset_t i = 0; i < tensors->size(); ++i) {
            const fb::Tensor* source = tensors->Get(i);
            GraphTensor& tensor = graph_.tensors[i];
            if (source->name()) tensor.name = source->name()->str();
            tensor.type = tensorTypeOf(source->type());
            if (source->sparsity()) fail(tensorLabel(i) + " is sparse; sparse tensors are not supported");
            readShape(i, source);

            const std::uint32_t bufferIndex = source->buffer();
            // A tensor without data (buffer 0 or an empty buffer) stays non-constant: it is the
            // input or an activation.
            if (bufferIndex == 0) continue;  // buffer 0 is the empty sentinel
            if (!buffers || bufferIndex >= buffers->size())
                fail(tensorLabel(i) + " refers to buffer " + std::to_string(bufferIndex) + ", which does not exist");
            const fb::Buffer* buffer = buffers->Get(bufferIndex);
            // A non-zero offset or size means the data lies after the flatbuffer, outside what the
            // verifier checked.
            if (buffer->offset() != 0 || buffer->size() != 0)
                fail(tensorLabel(i) + " keeps its data outside the flatbuffer; that layout is not supported");
            const auto* data = buffer->data();
            if (!data || data->size() == 0) continue;
            readConstant(i, data->data(), data->size());
        }
    }

    void readShape(std::size_t index, const fb::Tensor* source) {
        GraphTensor& tensor = graph_.tensors[index];
        const auto* shape = source->shape();
        // An absent shape leaves shape empty, which every elementCount treats as one element.
        if (!shape) return;  // a scalar
        if (shape->size() > static_cast<flatbuffers::uoffset_t>(kMaxRank))
            fail(tensorLabel(index) + " has rank " + std::to_string(shape->size()) + "; at most " +
                 std::to_string(kMaxRank) + " is supported");
        std::size_t elements = 1;
        for (const int dim : *shape) {
            if (dim <= 0) fail(tensorLabel(index) + " has a non-positive dimension " + std::to_string(dim));
            // Dividing before multiplying keeps the running product from overflowing: with
            // elements 1000 and dim 5000 the test compares 1000 against kMaxTensorElements / 5000
            // instead of forming 5,000,000 first.
            if (elements > kMaxTensorElements / static_cast<std::size_t>(dim))
                fail(tensorLabel(index) + " is too large");
            elements *= static_cast<std::size_t>(dim);
            tensor.shape.push_back(dim);
        }
    }

    void readConstant(std::size_t index, const std::uint8_t* data, std::size_t size) {
        GraphTensor& tensor = graph_.tensors[index];
        const std::size_t width = elementSize(tensor.type);
        const std::size_t count = tensor.elementCount();
        // The data size must equal shape times element width exactly; a type of width 0 always
        // fails, so data of an unknown type never becomes a constant.
        if (width == 0 || size != count * width)
            fail(tensorLabel(index) + " has " + std::to_string(size) + " bytes of data; its shape and type need " +
                 std::to_string(count * width));
        tensor.isConstant = true;
        switch (tensor.type) {
            case TensorType::Float32:
                tensor.floatData.resize(count);
                // memcpy copies from the possibly unaligned flatbuffer bytes into the aligned
                // vector.
                std::memcpy(tensor.floatData.data(), data, size);
                break;
            case TensorType::Float16: {
                tensor.floatData.resize(count);
                for (std::size_t k = 0; k < count; ++k) {
                    std::uint16_t half;
                    // Each half is copied out byte-wise before widening, because data + 2 * k need
                    // not be 2-byte aligned.
                    std::memcpy(&half, data + 2 * k, 2);
                    tensor.floatData[k] = halfToFloat(half);
                }
                break;
            }
            case TensorType::Int32:
                tensor.intData.resize(count);
                std::memcpy(tensor.intData.data(), data, size);
                break;
            default:
                break;  // kept as unreadable; any operator that needs it rejects its type
        }
    }

    // Rejects negatives and indices past the tensor list; callers that allow -1 for an absent
    // operand must test for it first.
    int checkedTensorIndex(std::int32_t index, const std::string& role) const {
        if (index < 0 || static_cast<std::size_t>(index) >= graph_.tensors.size())
            fail(role + " refers to tensor " + std::to_string(index) + ", which does not exist");
        return index;
    }

    void readInputsAndOutputs() {
        const auto* inputs = subgraph_->inputs();
        const auto* outputs = subgraph_->outputs();
        const std::size_t inputCount = inputs ? inputs->size() : 0;
        // With zero or several inputs this fails, so inputs is non-null when Get(0) runs below.
        if (inputCount != 1)
            fail("model has " + std::to_string(inputCount) + " inputs; exactly one input is supported");
        graph_.input = checkedTensorIndex(inputs->Get(0), "model input");
        const GraphTensor& input = graph_.tensors[graph_.input];
        if (input.isConstant) fail("model input " + tensorLabel(graph_.input) + " is a constant");
        if (input.type != TensorType::Float32)
            fail("model input " + tensorLabel(graph_.input) + " is not float32");

        if (!outputs || outputs->size() == 0) fail("model has no outputs");
        for (const std::int32_t raw : *outputs) {
            const int index = checkedTensorIndex(raw, "model output");
            // A linear scan over the outputs accepted so far, so a repeated index fails at its
            // second occurrence.
            for (const int seen : graph_.outputs)
                if (seen == index) fail("model output " + tensorLabel(index) + " is listed twice");
            if (graph_.tensors[index].type != TensorType::Float32)
                fail("model output " + tensorLabel(index) + " is not float32");
            graph_.outputs.push_back(index);
        }
    }

    void readOperators() {
        const auto* codes = model_->operator_codes();
        const auto* operators = subgraph_->operators();
        if (!operators || operators->size() == 0) fail("subgraph has no operators");

        // A tensor is available once it is a constant, the input, or written by an earlier operator.
        available_.assign(graph_.tensors.size(), false);
        // Seeding with constants and the input lets the loop below check that the operators come
        // in an order where every read follows its write.
        for (std::size_t i = 0; i < graph_.tensors.size(); ++i) available_[i] = graph_.tensors[i].isConstant;
        available_[graph_.input] = true;

        for (flatbuffers::uoffset_t n = 0; n < operators->size(); ++n) {
            const fb::Operator* source = operators->Get(n);
            const std::string label = "operator " + std::to_string(n);
            if (!codes || source->opcode_index() >= codes->size())
                fail(label + " has operator code index " + std::to_string(source->opcode_index()) +
                     ", which does not exist");
            const fb::OperatorCode* code = codes->Get(source->opcode_index());
            // Takes the larger of the two code fields, so a file that fills only one of them and
            // leaves the other at 0 still yields its code.
            const int builtin = std::max<int>(code->deprecated_builtin_code(), code->builtin_code());
            if (builtin == static_cast<int>(BuiltinOp::Custom)) {
                const std::string name = code->custom_code() ? code->custom_code()->str() : std::string();
                fail(label + ": unsupported custom operator '" + name + "'");
            }

            GraphOp op;
            op.builtinCode = builtin;
            const std::string where = label + " (" + builtinOpName(builtin) + ")";
            if (source->inputs())
                for (const std::int32_t raw : *source->inputs())
                    op.inputs.push_back(raw == -1 ? -1 : checkedTensorIndex(raw, where + " input"));
            if (source->outputs())
                for (const std::int32_t raw : *source->outputs())
                    op.outputs.push_back(checkedTensorIndex(raw, where + " output"));

            for (const int input : op.inputs)
                if (input >= 0 && !available_[input])
                    fail(where + " reads " + tensorLabel(input) + " before any operator writes it");
            for (const int output : op.outputs) {
                // Each tensor is written at most once, and never when it is a constant or the
                // model input.
                if (available_[output])
                    fail(where + " writes " + tensorLabel(output) + ", which is already a constant, the input or "
                         "the output of an earlier operator");
                available_[output] = true;
            }

            // DEQUANTIZE is checked and folded here and never reaches resolveOperator or
            // graph_.ops.
            if (builtin == static_cast<int>(BuiltinOp::Dequantize)) {
                foldDequantize(op, where);
                continue;
            }
            resolveOperator(graph_, op, *source, where);
            graph_.ops.push_back(std::move(op));
        }
    }

    // fp16 weights sit behind DEQUANTIZE; the widened values become the output's constant data.
    void foldDequantize(const GraphOp& op, const std::string& where) {
        // The -1 test comes before indexing, since an omitted input has no tensor.
        if (op.inputs.size() != 1 || op.outputs.size() != 1 || op.inputs[0] < 0)
            fail(where + " needs one input and one output");
        GraphTensor& input = graph_.tensors[op.inputs[0]];
        GraphTensor& output = graph_.tensors[op.outputs[0]];
        if (!input.isConstant || input.type != TensorType::Float16)
            fail(where + " is only supported on float16 constants");
        if (output.type != TensorType::Float32) fail(where + " must produce float32");
        if (output.shape != input.shape) fail(where + " changes the shape of its input");
        output.isConstant = true;
        // The output becomes a constant holding a copy of the already widened values; the input
        // tensor keeps its own copy.
        output.floatData = input.floatData;
    }

    void checkOutputsComputed() {
        for (const int index : graph_.outputs) {
            // Needed explicitly because the input and every constant are marked available from the
            // start.
            if (index == graph_.input) fail("model output " + tensorLabel(index) + " is the model input");
            if (graph_.tensors[index].isConstant) fail("model output " + tensorLabel(index) + " is a constant");
            if (!available_[index]) fail("model output " + tensorLabel(index) + " is not computed by any operator");
        }
    }

    // The executors allocate every tensor that is not a constant (the input, the activations, the outputs);
    // their sum is bounded so a small file cannot ask for gigabytes before its first run.
    void checkWorkingSize() const {
        // Every non-constant tensor counts, even one that no operator reads or writes.
        std::size_t elements = 0;
        for (const GraphTensor& tensor : graph_.tensors)
            if (!tensor.isConstant) elements += tensor.elementCount();
        if (elements > kMaxWorkingElements)
            fail("model's tensors that are not constants hold " + std::to_string(elements) +
                 " values together; at most " + std::to_string(kMaxWorkingElements) + " are supported");
    }

    std::span<const std::uint8_t> bytes_;
    const fb::Model* model_ = nullptr;
    const fb::SubGraph* subgraph_ = nullptr;
    Graph graph_;
    // available_[i] is true once tensor i is a constant, the input, or written by an operator
    // already read; readOperators fills it and checkOutputsComputed reuses it.
    std::vector<bool> available_;
};

}  // namespace

// Other maps to 0, which readConstant treats as unreadable; the trailing return covers values
// outside the enum.
std::size_t elementSize(TensorType type) {
    switch (type) {
        case TensorType::Float32:
        case TensorType::Int32: return 4;
        case TensorType::Float16: return 2;
        case TensorType::Int64: return 8;
        case TensorType::UInt8:
        case TensorType::Int8:
        case TensorType::Bool: return 1;
        case TensorType::Other: return 0;
    }
    return 0;
}

// The same product as TensorInfo::elementCount: an empty shape yields 1.
std::size_t GraphTensor::elementCount() const {
    std::size_t count = 1;
    for (const int dim : shape) count *= static_cast<std::size_t>(dim);
    return count;
}

// The reader only borrows the bytes for this call; the returned Graph holds copies of names and
// constant data, so the bytes may be freed afterwards.
Graph loadGraph(std::span<const std::uint8_t> bytes) { return ModelReader(bytes).read(); }

}  // namespace tflr
