// Broken and unsupported model files fail the load with a clear error naming the fault; damaged
// files never crash the reader.

#include "RunnerTestSupport.h"
#include "Half.h"
#include "model_writer/Models.h"
#include "model_writer/TfliteWriter.h"
#include "tflite_model_generated.h"

#include <cstring>

namespace {

using namespace runner_test;
namespace fb = tflr::fb;

// A model spelled out field by field, so a test can break exactly one thing.
struct RawModel {
    // Buffer 0 is the empty one from buffers below, so a tensor left at buffer 0 has no constant
    // data.
    struct Tensor { std::vector<int> shape; fb::TensorType type = fb::TensorType_FLOAT32; std::uint32_t buffer = 0;
                    std::string name; bool sparse = false; };
    // builtin is the operator's code number; a non-empty custom name marks a custom operator.
    struct Code { int builtin; std::string custom; };
    struct Op { std::uint32_t code; std::vector<int> inputs, outputs;
                // The options callback builds its table in the same builder that writes the model
                // and returns the union type with the table's offset; an empty callback writes an
                // operator with no options.
                std::function<std::pair<fb::BuiltinOptions, flatbuffers::uoffset_t>(flatbuffers::FlatBufferBuilder&)> options; };

    std::uint32_t version = 3;
    // The list starts with one empty buffer, so buffer index 0 always exists and holds no data.
    std::vector<std::vector<std::uint8_t>> buffers{{}};
    std::vector<Tensor> tensors;
    std::vector<Code> codes;
    std::vector<Op> ops;
    std::vector<int> inputs, outputs;
    // Clearing this writes a model with an empty subgraph list.
    bool withSubgraph = true;

    // input [1,4,4,2] -> CONV_2D 3x3 same (2 filters) -> RELU -> output
    static RawModel valid() {
        RawModel m;
        // The filter holds 2 filters of 3 x 3 x 2 values, 36 floats of 0.1, and the bias holds 2
        // floats of 0.5.
        std::vector<float> filter(2 * 3 * 3 * 2, 0.1f), bias(2, 0.5f);
        m.buffers.push_back(bytesOf(filter));
        m.buffers.push_back(bytesOf(bias));
        m.tensors = {{{1, 4, 4, 2}, fb::TensorType_FLOAT32, 0, "input"}, {{2, 3, 3, 2}, fb::TensorType_FLOAT32, 1, "filter"},
                     {{2}, fb::TensorType_FLOAT32, 2, "bias"}, {{1, 4, 4, 2}, fb::TensorType_FLOAT32, 0, "conv"},
                     {{1, 4, 4, 2}, fb::TensorType_FLOAT32, 0, "output"}};
        m.codes = {{3, {}}, {19, {}}};
        // Operator 0 uses code 0, the convolution, reading input, filter and bias into conv;
        // operator 1 uses code 1 from conv into output.
        m.ops = {{0, {0, 1, 2}, {3}, conv(fb::ActivationFunctionType_NONE)}, {1, {3}, {4}, {}}};
        m.inputs = {0};
        m.outputs = {4};
        return m;
    }

    static std::function<std::pair<fb::BuiltinOptions, flatbuffers::uoffset_t>(flatbuffers::FlatBufferBuilder&)>
    conv(fb::ActivationFunctionType activation) {
        return [activation](flatbuffers::FlatBufferBuilder& b) {
            // Same padding with stride 1 in both directions keeps the 4 x 4 size, as the conv
            // tensor's shape expects.
            return std::pair{fb::BuiltinOptions_Conv2DOptions, fb::CreateConv2DOptions(b, fb::Padding_SAME, 1, 1, activation).o};
        };
    }

    template <typename T>
    static std::vector<std::uint8_t> bytesOf(const std::vector<T>& values) {
        std::vector<std::uint8_t> bytes(values.size() * sizeof(T));
        std::memcpy(bytes.data(), values.data(), bytes.size());
        return bytes;
    }

    std::vector<std::uint8_t> bytes() const {
        flatbuffers::FlatBufferBuilder b;
        std::vector<flatbuffers::Offset<fb::Buffer>> bufferOffsets;
        // An empty buffer gets offset 0, so its data field is left out of the file.
        for (const auto& data : buffers) bufferOffsets.push_back(fb::CreateBuffer(b, data.empty() ? 0 : b.CreateVector(data)));
        std::vector<flatbuffers::Offset<fb::Tensor>> tensorOffsets;
        for (const auto& t : tensors)
            tensorOffsets.push_back(fb::CreateTensor(b, b.CreateVector(t.shape), t.type, t.buffer, b.CreateString(t.name), 0,
                                                     false, t.sparse ? fb::CreateSparsityParameters(b) : 0));
        std::vector<flatbuffers::Offset<fb::Operator>> opOffsets;
        for (const auto& op : ops) {
            auto [type, options] = op.options ? op.options(b) : std::pair{fb::BuiltinOptions_NONE, flatbuffers::uoffset_t{0}};
            opOffsets.push_back(fb::CreateOperator(b, op.code, b.CreateVector(op.inputs), b.CreateVector(op.outputs), type,
                                                   flatbuffers::Offset<void>(options)));
        }
        std::vector<flatbuffers::Offset<fb::OperatorCode>> codeOffsets;
        for (const auto& c : codes)
            codeOffsets.push_back(fb::CreateOperatorCode(b, static_cast<std::int8_t>(std::min(c.builtin, 127)),
                                                         c.custom.empty() ? 0 : b.CreateString(c.custom), 1, c.builtin));
        std::vector<flatbuffers::Offset<fb::SubGraph>> subgraphs;
        if (withSubgraph)
            subgraphs.push_back(fb::CreateSubGraph(b, b.CreateVector(tensorOffsets), b.CreateVector(inputs),
                                                   b.CreateVector(outputs), b.CreateVector(opOffsets)));
        // The model has no description (0), and finishing the buffer writes the file identifier
        // that loading checks for.
        fb::FinishModelBuffer(b, fb::CreateModel(b, version, b.CreateVector(codeOffsets), b.CreateVector(subgraphs), 0,
                                                 b.CreateVector(bufferOffsets)));
        // The bytes are copied out before the builder that owns them goes away.
        return {b.GetBufferPointer(), b.GetBufferPointer() + b.GetSize()};
    }
};

// A model that loads yields "(loaded)", so a failing substring check shows that nothing was
// rejected.
std::string loadError(const std::vector<std::uint8_t>& bytes) {
    try {
        tflr::Interpreter::fromBuffer(bytes);
    } catch (const tflr::ModelError& error) {
        return error.what();
    }
    return "(loaded)";
}

TEST(Loader, TheSpelledOutModelIsValid) {
    auto interpreter = tflr::Interpreter::fromBuffer(RawModel::valid().bytes());
    std::vector<float> out(32);
    interpreter->run(std::vector<float>(32, 1.0f), {{0, out}});
    // Index (1 x 4 + 1) x 2 = 10 is channel 0 of pixel (1,1), whose 3 x 3 window lies inside the
    // image: 18 ones times 0.1 plus the bias 0.5 is 2.3, and relu leaves it unchanged.
    EXPECT_FLOAT_EQ(out[(1 * 4 + 1) * 2], 0.5f + 0.1f * 18);  // an inner pixel sees 3 x 3 x 2 ones
}

// The convolution resized `count` times to [1,16384,8192,2], 2^28 values (1 GiB) each, every one a model output.
void resizeToHugeOutputs(RawModel& m, int count) {
    // The new size tensor is constant data in a new buffer, so it does not count toward the
    // non-constant total.
    m.buffers.push_back(RawModel::bytesOf(std::vector<std::int32_t>{16384, 8192}));
    m.tensors.push_back({{2}, fb::TensorType_INT32, static_cast<std::uint32_t>(m.buffers.size() - 1), "size"});
    const int size = static_cast<int>(m.tensors.size() - 1);
    m.codes[1].builtin = 23;  // RESIZE_BILINEAR
    // The relu operator is removed; tensor 4 stays in the tensor list with nothing writing it.
    m.ops.pop_back();
    m.outputs.clear();
    for (int i = 0; i < count; ++i) {
        m.tensors.push_back({{1, 16384, 8192, 2}, fb::TensorType_FLOAT32, 0, "huge"});
        m.outputs.push_back(static_cast<int>(m.tensors.size() - 1));
        // Each resize reads conv and the size tensor and writes its own huge output tensor.
        m.ops.push_back({1, {3, size}, {m.outputs.back()}, {}});
    }
}

struct BrokenCase {
    const char* name;
    std::function<void(RawModel&)> damage;
    const char* message;
};

// gtest prints a case by its name instead of dumping the struct's bytes.
void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

const BrokenCase kBroken[] = {
    {"format version", [](RawModel& m) { m.version = 2; }, "unsupported model format version 2"},
    {"no subgraph", [](RawModel& m) { m.withSubgraph = false; }, "model has no subgraph"},
    {"unsupported operator", [](RawModel& m) { m.codes[1].builtin = 39; }, "operator 1 (TRANSPOSE): unsupported operator TRANSPOSE"},
    {"operator beyond the known names", [](RawModel& m) { m.codes[1].builtin = 200; }, "unsupported operator BUILTIN_200"},
    {"custom operator", [](RawModel& m) { m.codes[1] = {32, "FlexErf"}; }, "unsupported custom operator 'FlexErf'"},
    {"operator code index", [](RawModel& m) { m.ops[1].code = 5; }, "operator code index 5, which does not exist"},
    {"tensor index", [](RawModel& m) { m.ops[1].inputs = {9}; }, "refers to tensor 9, which does not exist"},
    {"buffer index", [](RawModel& m) { m.tensors[1].buffer = 7; }, "refers to buffer 7, which does not exist"},
    {"constant size", [](RawModel& m) { m.buffers[2].pop_back(); }, "tensor 2 'bias' has 7 bytes of data; its shape and type need 8"},
    {"negative dimension", [](RawModel& m) { m.tensors[4].shape = {1, -4, 4, 2}; }, "non-positive dimension -4"},
    {"rank", [](RawModel& m) { m.tensors[4].shape = {1, 1, 1, 1, 1, 1, 1}; }, "has rank 7"},
    {"absurd size", [](RawModel& m) { m.tensors[4].shape = {65536, 65536, 4}; }, "tensor 4 'output' is too large"},
    {"one huge output", [](RawModel& m) { resizeToHugeOutputs(m, 1); }, "model's tensors that are not constants hold 268435552 values together"},
    {"eight huge outputs", [](RawModel& m) { resizeToHugeOutputs(m, 8); }, "model's tensors that are not constants hold 2147483744 values together"},
    {"two inputs", [](RawModel& m) { m.inputs = {0, 3}; }, "model has 2 inputs; exactly one input is supported"},
    {"input type", [](RawModel& m) { m.tensors[0].type = fb::TensorType_INT8; }, "model input tensor 0 'input' is not float32"},
    {"output never computed", [](RawModel& m) { m.outputs = {4, 3}; m.ops.pop_back(); }, "model output tensor 4 'output' is not computed"},
    {"operators out of order", [](RawModel& m) { std::swap(m.ops[0], m.ops[1]); }, "reads tensor 3 'conv' before any operator writes it"},
    {"writes a constant", [](RawModel& m) { m.ops[1].outputs = {1}; }, "writes tensor 1 'filter', which is already a constant"},
    {"output shape", [](RawModel& m) { m.tensors[3].shape = {1, 2, 2, 2}; }, "operator 0 (CONV_2D): output shape [1,2,2,2] does not match the computed [1,4,4,2]"},
    {"filter depth", [](RawModel& m) { m.tensors[0].shape = {1, 4, 4, 3}; }, "filter depth 2 does not match input channels 3"},
    {"fused activation", [](RawModel& m) { m.ops[0].options = RawModel::conv(fb::ActivationFunctionType_TANH); }, "fused activation TANH is not supported"},
    {"options of another operator", [](RawModel& m) {
         m.ops[0].options = [](flatbuffers::FlatBufferBuilder& b) {
             // The union says Pool2DOptions on a convolution, so the loader finds no convolution
             // options.
             return std::pair{fb::BuiltinOptions_Pool2DOptions, fb::CreatePool2DOptions(b).o}; }; }, "CONV_2D): options are missing"},
    {"zero stride", [](RawModel& m) {
         m.ops[0].options = [](flatbuffers::FlatBufferBuilder& b) {
             return std::pair{fb::BuiltinOptions_Conv2DOptions, fb::CreateConv2DOptions(b, fb::Padding_SAME, 0, 1).o}; }; },
     "stride 0 is out of range"},
    {"sparse weights", [](RawModel& m) { m.tensors[1].sparse = true; }, "tensor 1 'filter' is sparse"},
    {"dequantize of float32", [](RawModel& m) {
         m.codes[1].builtin = 6;
         // The second operator now reads the float32 filter constant and writes tensor 4, reshaped
         // to the filter's shape; the conv tensor becomes the model output instead.
         m.ops[1].inputs = {1};
         m.ops[1].outputs = {4};
         m.tensors[4].shape = {2, 3, 3, 2};
         m.outputs = {3}; }, "(DEQUANTIZE) is only supported on float16 constants"},
    {"filter computed at run time", [](RawModel& m) { m.ops[0].inputs = {0, 0, 2}; }, "filter must be a constant"},
};

class BrokenModel : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenModel, FailsWithAMessageNamingTheFault) {
    RawModel model = RawModel::valid();
    // Each case starts from the valid model and damages exactly one thing, so the error can only
    // come from that change.
    GetParam().damage(model);
    EXPECT_THAT(loadError(model.bytes()), ::testing::HasSubstr(GetParam().message));
}

// Each case's name, passed through caseName, becomes the test's name.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenModel, ::testing::ValuesIn(kBroken), [](const auto& info) { return caseName(info.param.name); });

// Options our writer never sets, run on both executors.
TEST(Loader, OptionsBeyondTheWriterRunLikeTheReference) {
    struct Case { const char* name; std::function<void(RawModel&)> change; };
    const Case cases[] = {
        {"dilated convolution", [](RawModel& m) {
             m.ops[0].options = [](flatbuffers::FlatBufferBuilder& b) {
                 return std::pair{fb::BuiltinOptions_Conv2DOptions,
                                  fb::CreateConv2DOptions(b, fb::Padding_SAME, 1, 1, fb::ActivationFunctionType_NONE, 2, 2).o}; }; }},
        {"concatenation with a fused RELU6 on the channel axis", [](RawModel& m) {
             m.codes[1].builtin = 2;
             // The conv output (2 channels) and the input (2 channels) are joined on the last
             // axis, hence the 4-channel output shape.
             m.ops[1].inputs = {3, 0};
             m.tensors[4].shape = {1, 4, 4, 4};
             m.ops[1].options = [](flatbuffers::FlatBufferBuilder& b) {
                 return std::pair{fb::BuiltinOptions_ConcatenationOptions,
                                  fb::CreateConcatenationOptions(b, -1, fb::ActivationFunctionType_RELU6).o}; }; }},
        {"fully connected keeping dimensions", [](RawModel& m) {
             m.buffers.push_back(RawModel::bytesOf(std::vector<float>{0.5f, -1, 2, 0.25f, 1, 1}));
             m.tensors.push_back({{3, 2}, fb::TensorType_FLOAT32, 3, "weights"});
             m.codes[1].builtin = 9;
             // The weights are tensor 5, just appended, with buffer 3; -1 leaves out the bias, and
             // keeping dimensions gives [1,4,4,3] from 3 weight rows over the 2 input channels.
             m.ops[1].inputs = {3, 5, -1};
             m.tensors[4].shape = {1, 4, 4, 3};
             m.ops[1].options = [](flatbuffers::FlatBufferBuilder& b) {
                 return std::pair{fb::BuiltinOptions_FullyConnectedOptions,
                                  fb::CreateFullyConnectedOptions(b, fb::ActivationFunctionType_RELU, 0, true).o}; }; }},
    };
    for (const Case& c : cases) {
        RawModel model = RawModel::valid();
        c.change(model);
        const auto bytes = model.bytes();
        auto interpreter = tflr::Interpreter::fromBuffer(bytes);
        auto reference = tflr::ReferenceExecutor::fromBuffer(bytes);
        const auto input = randomInput(32, 8, -4.0f, 4.0f);
        // Each changed model must agree with the reference to a relative tolerance of 1e-6 on its
        // first output.
        EXPECT_TRUE(closeRelative(runAll(*interpreter, interpreter->outputTensors(), input)[0],
                                  runAll(reference, interpreter->outputTensors(), input)[0], 1e-6))
            << c.name;
    }
}

TEST(Loader, RejectsWhatIsNotAModelFile) {
    // An empty buffer is rejected before any field is read.
    EXPECT_THAT(loadError({}), ::testing::HasSubstr("too short"));
    const std::string text = "this is certainly not a model file";
    EXPECT_THAT(loadError({text.begin(), text.end()}), ::testing::HasSubstr("file identifier TFL3 missing"));
    auto bytes = RawModel::valid().bytes();
    // The first 4 bytes of a flatbuffer hold the root table's offset; setting them to 0xff points
    // it far past the end.
    std::memset(bytes.data(), 0xff, 4);  // root offset far outside the file
    EXPECT_THAT(loadError(bytes), ::testing::HasSubstr("corrupt"));
}

TEST(Loader, AConcatenationReadByAnotherOperatorIsRejected) {
    mw::NetBuilder net;
    const int x = net.input({1, 4, 4, 2});
    // The concatenation feeds another relu instead of being a model output, which the loader
    // refuses.
    net.output(net.relu(net.concatenation({x, net.relu(x)}, 3)));
    EXPECT_THAT(loadError(mw::writeTflite(net.take())),
                ::testing::HasSubstr("only a concatenation that produces a model output is supported"));
}

TEST(Loader, MeanOverOtherAxesIsRejected) {
    RawModel model = RawModel::valid();
    // The axes constant holds [3], the channel axis, so the mean removes the channels and gives
    // [1,4,4].
    model.buffers.push_back(RawModel::bytesOf(std::vector<std::int32_t>{3}));
    model.tensors.push_back({{1}, fb::TensorType_INT32, 3, "axes"});
    model.tensors[4].shape = {1, 4, 4};
    model.codes[1].builtin = 40;
    model.ops[1].inputs = {3, 5};
    EXPECT_THAT(loadError(model.bytes()), ::testing::HasSubstr("only the mean over height and width"));
}

// Every truncation and many single-byte changes of a real model: an error or a working model,
// never a crash or an out-of-bounds read (the test build runs under AddressSanitizer).
TEST(Loader, DamagedFilesFailCleanly) {
    const auto good = mw::writeTflite(mw::operatorSampler());
    // Cuts in steps of 7 bytes, starting from the empty file; every cut must throw, never load.
    for (std::size_t size = 0; size < good.size(); size += 7) {
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + size);
        EXPECT_THROW(tflr::Interpreter::fromBuffer(cut), tflr::ModelError) << size;
    }
    std::mt19937 random(11);
    int loaded = 0;
    for (int trial = 0; trial < 1500; ++trial) {
        auto bytes = good;
        // Each trial flips one random bit at one random byte of a fresh copy of the good model.
        bytes[random() % bytes.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        try {
            auto interpreter = tflr::Interpreter::fromBuffer(bytes);
            // A model that loads must also run without crashing; a ModelError during the run is
            // allowed.
            std::vector<float> input(interpreter->inputTensors()[0].elementCount(), 100.0f);
            runAll(*interpreter, interpreter->outputTensors(), input);
            ++loaded;
        } catch (const tflr::ModelError&) {
        }
    }
    EXPECT_GT(loaded, 0);  // flips in weights leave a valid model
}

TEST(HalfFloat, WidensExactly) {
    const std::pair<std::uint16_t, float> cases[] = {
        {0x0000, 0.0f},          {0x8000, -0.0f},           {0x3c00, 1.0f},         {0xc000, -2.0f},
        {0x3555, 0.333251953125f}, {0x7bff, 65504.0f},      {0x0400, 6.103515625e-05f}, {0x0001, 5.9604644775390625e-08f},
        {0x03ff, 6.097555160522461e-05f}, {0x7c00, INFINITY}, {0xfc00, -INFINITY},
    };
    for (const auto& [half, expected] : cases) {
        EXPECT_EQ(tflr::halfToFloat(half), expected) << std::hex << half;
        // Signed zeros compare equal, so the sign bit is checked on its own to tell -0 from +0.
        EXPECT_EQ(std::signbit(tflr::halfToFloat(half)), std::signbit(expected)) << std::hex << half;
    }
    // NaN never compares equal, so it is checked with isnan instead of being a table entry.
    EXPECT_TRUE(std::isnan(tflr::halfToFloat(0x7e00)));
}

}  // namespace
