/*
 * Turns a model file, asset or byte buffer into a runnable Interpreter. fromAsset checks the name
 * and builds a path, and fromFile reads the bytes. fromBuffer then checks the thread count,
 * validates the bytes with loadGraph and wraps the shared Graph in an XnnInterpreter.
 * XnnInterpreter records tensor metadata once and forwards each run to its XnnRuntime.
 */
#include "tflite_runner/Interpreter.h"

#include "XnnRuntime.h"
#include "tflite_runner/Graph.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tflr {

namespace {

// 2^30 bytes, compared with the file size before any buffer is allocated.
constexpr std::uintmax_t kMaxModelFileBytes = std::uintmax_t{1} << 30;

class XnnInterpreter final : public Interpreter {
public:
    // Exactly one input entry is pushed because the loader rejects every other input count;
    // outputs_ keeps the order of graph->outputs.
    XnnInterpreter(std::shared_ptr<const Graph> graph, const InterpreterOptions& options)
        : runtime_(graph, options.numThreads) {
        inputs_.push_back(infoOf(graph->tensors[graph->input]));
        for (const int index : graph->outputs) outputs_.push_back(infoOf(graph->tensors[index]));
    }

    const std::vector<TensorInfo>& inputTensors() const override { return inputs_; }
    const std::vector<TensorInfo>& outputTensors() const override { return outputs_; }

    void run(std::span<const float> input, const std::map<int, std::span<float>>& outputs) override {
        runtime_.run(input, outputs);
    }

private:
    // Copies only the metadata; constant data stays in the Graph.
    static TensorInfo infoOf(const GraphTensor& tensor) {
        TensorInfo info;
        info.name = tensor.name;
        info.shape = tensor.shape;
        info.type = tensor.type;
        return info;
    }

    XnnRuntime runtime_;
    std::vector<TensorInfo> inputs_;
    std::vector<TensorInfo> outputs_;
};

// The error_code overload turns a missing file into a ModelError rather than a filesystem
// exception.
std::vector<std::uint8_t> readFile(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) throw ModelError("cannot open model file " + path + ": " + error.message());
    if (size > kMaxModelFileBytes) throw ModelError("model file " + path + " is too large");
    std::ifstream file(path, std::ios::binary);
    if (!file) throw ModelError("cannot open model file " + path + ": " + std::strerror(errno));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        throw ModelError("cannot read model file " + path);
    return bytes;
}

// Asset names are relative paths inside the asset folder.
void checkAssetName(const std::string& assetName) {
    // Rejects an empty name, an absolute path and any ".." component: "models/a.tflite" passes,
    // while "models/../a.tflite" and "/a.tflite" fail.
    const std::filesystem::path path(assetName);
    bool escapes = assetName.empty() || path.is_absolute();
    for (const auto& part : path)
        if (part == "..") escapes = true;
    if (escapes) throw ModelError("invalid asset name '" + assetName + "'");
}

}  // namespace

// An empty shape is a scalar and counts 1; the loader has already bounded every shape's product,
// so no overflow check is made.
std::size_t TensorInfo::elementCount() const {
    std::size_t count = 1;
    for (const int dim : shape) count *= static_cast<std::size_t>(dim);
    return count;
}

std::size_t TensorInfo::byteSize() const { return elementCount() * elementSize(type); }

std::unique_ptr<Interpreter> Interpreter::fromBuffer(std::vector<std::uint8_t> bytes,
                                                     const InterpreterOptions& options) {
    // Checked after fromFile has read the file but before any parsing.
    if (options.numThreads < 1 || options.numThreads > 64)
        throw ModelError("thread count " + std::to_string(options.numThreads) + " is out of range");
    // The Graph holds its own copies of names and constant data, so the byte vector can go away
    // once this returns.
    auto graph = std::make_shared<const Graph>(loadGraph(bytes));
    return std::make_unique<XnnInterpreter>(std::move(graph), options);
}

std::unique_ptr<Interpreter> Interpreter::fromFile(const std::string& path, const InterpreterOptions& options) {
    return fromBuffer(readFile(path), options);
}

std::unique_ptr<Interpreter> Interpreter::fromAsset(const std::string& assetRoot, const std::string& assetName,
                                                    const InterpreterOptions& options) {
    checkAssetName(assetName);
    return fromFile((std::filesystem::path(assetRoot) / "assets" / assetName).string(), options);
}

std::unique_ptr<Interpreter> Interpreter::fromAssetOrReport(const std::string& assetRoot,
                                                            const std::string& assetName,
                                                            const std::function<void(const std::string&)>& print,
                                                            const InterpreterOptions& options) {
    // Catches every std::exception, not only ModelError; with an empty print the failure is silent
    // and only the null result shows it.
    try {
        return fromAsset(assetRoot, assetName, options);
    } catch (const std::exception& error) {
        if (print) print(std::string("Error while creating interpreter: ") + error.what());
        return nullptr;
    }
}

}  // namespace tflr
