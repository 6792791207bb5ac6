#pragma once
// Runs float32 TensorFlow Lite models on the CPU (XNNPACK).
// The file is validated completely at load; nothing is read from it unchecked.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace tflr {

// Raised for a broken or unsupported model file, and for misuse at run time.
class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TensorType { Float32, Float16, Int32, UInt8, Int8, Int64, Bool, Other };

struct TensorInfo {
    std::string name;
    std::vector<int> shape;
    TensorType type = TensorType::Float32;
    std::size_t elementCount() const;
    std::size_t byteSize() const;
};

struct InterpreterOptions {
    int numThreads = 1;  // the capture workers are the parallelism
};

class Interpreter {
public:
    // Loads and validates; throws ModelError naming what is wrong (bad file, unsupported op ...).
    static std::unique_ptr<Interpreter> fromFile(const std::string& path, const InterpreterOptions& options = {});
    static std::unique_ptr<Interpreter> fromBuffer(std::vector<std::uint8_t> bytes,
                                                   const InterpreterOptions& options = {});
    // `assetName` is relative to "<assetRoot>/assets/", e.g. "models/face_detection_back.tflite".
    static std::unique_ptr<Interpreter> fromAsset(const std::string& assetRoot, const std::string& assetName,
                                                  const InterpreterOptions& options = {});
    // Creation as the capture library's model holders do it: on failure `print` gets
    // "Error while creating interpreter: " followed by the error, and nothing is returned.
    static std::unique_ptr<Interpreter> fromAssetOrReport(const std::string& assetRoot, const std::string& assetName,
                                                          const std::function<void(const std::string&)>& print,
                                                          const InterpreterOptions& options = {});

    virtual ~Interpreter() = default;

    virtual const std::vector<TensorInfo>& inputTensors() const = 0;
    virtual const std::vector<TensorInfo>& outputTensors() const = 0;

    // One run: `input` is the only input tensor's data (float32), `outputs` maps output index to a
    // float32 buffer of exactly that output's element count. Throws ModelError on a size mismatch.
    // Not re-entrant: one run at a time per interpreter (any thread).
    virtual void run(std::span<const float> input, const std::map<int, std::span<float>>& outputs) = 0;
};

// A non-owning handle, for a worker that runs an interpreter created elsewhere.
class InterpreterRef {
public:
    InterpreterRef() = default;
    explicit InterpreterRef(Interpreter* interpreter) : interpreter_(interpreter) {}
    static InterpreterRef fromAddress(std::uintptr_t address) {
        return InterpreterRef(reinterpret_cast<Interpreter*>(address));
    }
    std::uintptr_t address() const { return reinterpret_cast<std::uintptr_t>(interpreter_); }
    Interpreter* get() const { return interpreter_; }
    Interpreter* operator->() const { return interpreter_; }
    explicit operator bool() const { return interpreter_ != nullptr; }

private:
    Interpreter* interpreter_ = nullptr;
};

}  // namespace tflr
