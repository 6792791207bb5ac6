// Each supported operator, alone in a model written by our writer, on XNNPACK and on the reference
// executor; a few small cases also against values worked out by hand, so that the oracle itself is
// checked.

#include "RunnerTestSupport.h"
#include "model_writer/Network.h"
#include "model_writer/TfliteWriter.h"

namespace {

using namespace runner_test;
using mw::Activation;
using mw::NetBuilder;
using mw::Padding;

// Returns start, start+step, ...; for example, ramp(9, 1) is 1..9 and ramp(9, -1, -1) is -1..-9.
std::vector<float> ramp(std::size_t count, float start = 0.0f, float step = 1.0f) {
    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i) values[i] = start + step * static_cast<float>(i);
    return values;
}

// A constant of `shape` with values uniform in [-0.5, 0.5) from `seed`. Each case uses its own
// seed so that weights differ between cases. Returns the index net.constant gives the new tensor.
int randomConstant(NetBuilder& net, mw::Shape shape, unsigned seed) {
    const std::size_t count = mw::elementCount(shape);
    return net.constant(std::move(shape), randomInput(count, seed, -0.5f, 0.5f));
}

// One single-input network for the parametrised test. `input` defaults to 1 x 9 x 11 x 4, and
// build receives that input's tensor index.
struct OpCase {
    const char* name;
    std::function<void(NetBuilder&, int input)> build;  // adds the operator(s) and the outputs
    mw::Shape input{1, 9, 11, 4};
};

// Lets gtest print a case by its name instead of dumping the std::function's bytes.
void PrintTo(const OpCase& c, std::ostream* out) { *out << c.name; }

// Inputs are uniform in [-2, 2). Some cases therefore scale them first: x10 before relu6 makes
// both clamp bounds bite, x8 pushes logistic into saturation, and x5 sharpens softmax. Filter
// shapes end in the input's 4 channels.
const OpCase kCases[] = {
    {"conv 3x3 same relu", [](NetBuilder& n, int x) {
         // Five 3x3 filters over the four input channels, with a bias per output channel.
         n.output(n.conv2d(x, randomConstant(n, {5, 3, 3, 4}, 1), randomConstant(n, {5}, 2), 1, Padding::Same, Activation::Relu)); }},
    {"conv 3x3 valid stride 2", [](NetBuilder& n, int x) {
         n.output(n.conv2d(x, randomConstant(n, {6, 3, 3, 4}, 3), randomConstant(n, {6}, 4), 2, Padding::Valid)); }},
    {"conv 5x5 same stride 2 relu6", [](NetBuilder& n, int x) {
         n.output(n.conv2d(x, randomConstant(n, {3, 5, 5, 4}, 5), randomConstant(n, {3}, 6), 2, Padding::Same, Activation::Relu6)); }},
    {"conv 1x3 strides 1,2 without bias", [](NetBuilder& n, int x) {
         // -1 leaves out the bias. The case name gives the strides as 1 in height and 2 in width.
         n.output(n.conv2d(x, randomConstant(n, {4, 1, 3, 4}, 7), -1, 1, 2, Padding::Same, Activation::ReluN1To1)); }},
    {"depthwise 3x3 same", [](NetBuilder& n, int x) {
         n.output(n.depthwiseConv2d(x, randomConstant(n, {1, 3, 3, 4}, 8), randomConstant(n, {4}, 9), 1, Padding::Same, Activation::Relu6)); }},
    {"depthwise 3x3 valid stride 2", [](NetBuilder& n, int x) {
         n.output(n.depthwiseConv2d(x, randomConstant(n, {1, 3, 3, 4}, 10), randomConstant(n, {4}, 11), 2, Padding::Valid)); }},
    {"depthwise multiplier 2", [](NetBuilder& n, int x) {
         // The filter's last dimension, 8, is the four input channels times the multiplier 2, and
         // the bias matches it.
         n.output(n.depthwiseConv2d(x, randomConstant(n, {1, 3, 3, 8}, 12), randomConstant(n, {8}, 13), 1, Padding::Same)); }},
    {"add broadcast channel", [](NetBuilder& n, int x) { n.output(n.add(x, randomConstant(n, {4}, 14), Activation::Relu)); }},
    {"add two branches", [](NetBuilder& n, int x) { n.output(n.add(n.relu(x), n.logistic(x), Activation::Relu6)); }},
    {"mul broadcast", [](NetBuilder& n, int x) { n.output(n.mul(x, randomConstant(n, {1, 9, 1, 4}, 15))); }},
    {"mul relu_n1_to_1", [](NetBuilder& n, int x) { n.output(n.mul(x, x, Activation::ReluN1To1)); }},
    {"pad spatial and channels", [](NetBuilder& n, int x) { n.output(n.pad(x, {{0, 0}, {1, 2}, {0, 1}, {0, 3}})); }},
    {"relu", [](NetBuilder& n, int x) { n.output(n.relu(x)); }},
    {"relu6", [](NetBuilder& n, int x) { n.output(n.relu6(n.mul(x, n.constant({1}, {10.0f})))); }},
    {"logistic", [](NetBuilder& n, int x) { n.output(n.logistic(n.mul(x, n.constant({1}, {8.0f})))); }},
    {"max pool 2x2 stride 2 valid", [](NetBuilder& n, int x) { n.output(n.maxPool(x, 2, 2, 2, 2, Padding::Valid)); }},
    {"max pool 3x3 stride 2 same", [](NetBuilder& n, int x) { n.output(n.maxPool(x, 3, 3, 2, 2, Padding::Same)); }},
    {"average pool 3x3 stride 1 same", [](NetBuilder& n, int x) { n.output(n.averagePool(x, 3, 3, 1, 1, Padding::Same)); }},
    {"average pool 2x3 stride 2 valid", [](NetBuilder& n, int x) { n.output(n.averagePool(x, 2, 3, 2, 2, Padding::Valid)); }},
    {"mean keeping dims", [](NetBuilder& n, int x) { n.output(n.mean(x, true)); }},
    {"mean dropping dims", [](NetBuilder& n, int x) { n.output(n.mean(x, false)); }},
    {"fully connected flattening", [](NetBuilder& n, int x) {
         // 9 * 11 * 4 = 396 is the input's whole element count, so the input flattens to one row
         // and gives seven outputs.
         n.output(n.fullyConnected(x, randomConstant(n, {7, 9 * 11 * 4}, 16), randomConstant(n, {7}, 17), Activation::Relu)); }},
    {"fully connected per row without bias", [](NetBuilder& n, int x) {
         // The inner size 4 equals the channel count, so each of the 1 * 9 * 11 = 99 rows gets its
         // own three outputs.
         n.output(n.fullyConnected(x, randomConstant(n, {3, 4}, 18), -1)); }},
    {"softmax", [](NetBuilder& n, int x) { n.output(n.softmax(n.mul(x, n.constant({1}, {5.0f})))); }},
    {"softmax beta 0.5", [](NetBuilder& n, int x) { n.output(n.softmax(x, 0.5f)); }},
    {"reshape", [](NetBuilder& n, int x) { n.output(n.relu(n.reshape(x, {1, 99, 4}))); }},
    {"resize bilinear up", [](NetBuilder& n, int x) { n.output(n.resizeBilinear(x, 17, 23)); }},
    {"resize bilinear down", [](NetBuilder& n, int x) { n.output(n.resizeBilinear(x, 5, 4)); }},
    {"resize bilinear align corners", [](NetBuilder& n, int x) { n.output(n.resizeBilinear(x, 16, 20, true, false)); }},
    {"resize bilinear half pixel", [](NetBuilder& n, int x) { n.output(n.resizeBilinear(x, 13, 7, false, true)); }},
    {"concatenation of branches", [](NetBuilder& n, int x) {
         // 99 = 9 * 11, so each branch becomes 1 x 99 x 4. Joining on axis 1 gives 1 x 198 x 4.
         n.output(n.concatenation({n.reshape(n.relu(x), {1, 99, 4}), n.reshape(n.logistic(x), {1, 99, 4})}, 1)); }},
    {"concatenation of one branch twice", [](NetBuilder& n, int x) {
         const int a = n.reshape(n.relu(x), {1, 99, 4});
         // The same tensor appears twice among the inputs, checking duplicate inputs to one
         // operator.
         n.output(n.concatenation({a, a, n.reshape(n.logistic(x), {1, 99, 4})}, 1)); }},
    {"concatenation of a reshaped input", [](NetBuilder& n, int x) {
         // The graph input itself, only reshaped, feeds the concatenation.
         n.output(n.concatenation({n.reshape(x, {1, 99, 4}), n.reshape(n.logistic(x), {1, 99, 4})}, 1)); }},
    {"concatenation with the input and a constant", [](NetBuilder& n, int x) {
         // Joins 4 + 2 + 4 channels on axis 3, giving 1 x 9 x 11 x 10.
         n.output(n.concatenation({x, randomConstant(n, {1, 9, 11, 2}, 19), n.relu(x)}, 3)); }},
    {"two outputs, one also read by a later operator", [](NetBuilder& n, int x) {
         const int a = n.relu(x);
         // `a` is a graph output and also the input of the logistic below; the outputs come in
         // that order.
         n.output(a);
         n.output(n.logistic(a)); }},
};

class Operator : public ::testing::TestWithParam<OpCase> {};

// Builds the case, writes it to file bytes and loads the same bytes into both executors. It then
// runs both on one random input (seed 42, range [-2, 2)) and compares every output.
TEST_P(Operator, RunnerAgreesWithReference) {
    NetBuilder net;
    const int input = net.input(GetParam().input);
    GetParam().build(net, input);
    const auto bytes = mw::writeTflite(net.take());
    auto interpreter = tflr::Interpreter::fromBuffer(bytes);
    auto reference = tflr::ReferenceExecutor::fromBuffer(bytes);
    const auto values = randomInput(mw::elementCount(GetParam().input), 42, -2.0f, 2.0f);
    const auto actual = runAll(*interpreter, interpreter->outputTensors(), values);
    // Both runs use the interpreter's output list, so the reference's buffers are sized by the
    // interpreter's shapes.
    const auto expected = runAll(reference, interpreter->outputTensors(), values);
    // The streamed index names which output failed.
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_TRUE(closeRelative(actual[i], expected[i], 1e-5)) << i;
}

// caseName turns "conv 3x3 same relu" into the gtest name conv_3x3_same_relu.
INSTANTIATE_TEST_SUITE_P(All, Operator, ::testing::ValuesIn(kCases), [](const auto& info) { return caseName(info.param.name); });

// Worked by hand on a 3 x 3 ramp 1..9 (one channel).
struct ExactCase {
    const char* name;
    std::function<void(NetBuilder&, int)> build;
    // Input values in row-major order for `shape`.
    std::vector<float> input;
    // Worked values for the first output only.
    std::vector<float> expected;
    // Defaults to one channel of 3 x 3; cases with other inputs pass their own shape last.
    mw::Shape shape{1, 3, 3, 1};
};

void PrintTo(const ExactCase& c, std::ostream* out) { *out << c.name; }

// Hand checks on the 3 x 3 ramp 1..9. The conv's top-left is 1+2+4+5 = 12. The average pool's
// top-left is that sum over 4 real cells, 3, not over 9. The depthwise output is 2*(1+2+4+5)+1 =
// 25. For max pool on -1..-9, the one padded column and row make windows like {-3, -6}; a zero pad
// would win them. For width 2 to 4, legacy resize samples at 0, 0.5, 1, 1.5 (clamped to 1).
// Half-pixel resize samples at -0.25, 0.25, 0.75, 1.25, clamped to [0, 1].
const ExactCase kExact[] = {
    {"conv of ones, same padding, sums the neighbourhood",
     [](NetBuilder& n, int x) { n.output(n.conv2d(x, n.constant({1, 3, 3, 1}, std::vector<float>(9, 1.0f)), -1, 1, Padding::Same)); },
     ramp(9, 1), {12, 21, 16, 27, 45, 33, 24, 39, 28}},
    {"average pool with same padding leaves the padding out",
     [](NetBuilder& n, int x) { n.output(n.averagePool(x, 3, 3, 1, 1, Padding::Same)); },
     ramp(9, 1), {3, 3.5, 4, 4.5, 5, 5.5, 6, 6.5, 7}},
    {"max pool with same padding never picks the padding",
     [](NetBuilder& n, int x) { n.output(n.maxPool(x, 2, 2, 2, 2, Padding::Same)); },
     ramp(9, -1, -1), {-1, -3, -7, -9}},
    {"depthwise of twos with a bias",
     [](NetBuilder& n, int x) { n.output(n.depthwiseConv2d(x, n.constant({1, 2, 2, 1}, std::vector<float>(4, 2.0f)), n.constant({1}, {1.0f}), 1, Padding::Valid)); },
     ramp(9, 1), {25, 33, 49, 57}},
    {"mean over height and width", [](NetBuilder& n, int x) { n.output(n.mean(x, false)); }, ramp(9, 1), {5}},
    {"softmax", [](NetBuilder& n, int x) { n.output(n.softmax(x)); }, {1, 2, 3},
     {0.09003057f, 0.24472847f, 0.66524096f}, {1, 3}},
    {"logistic", [](NetBuilder& n, int x) { n.output(n.logistic(x)); }, {0, 2, -2}, {0.5f, 0.88079708f, 0.11920292f}, {1, 3}},
    {"pad with zeros", [](NetBuilder& n, int x) { n.output(n.pad(x, {{0, 0}, {1, 0}, {0, 1}})); }, {1, 2, 3, 4},
     {0, 0, 0, 1, 2, 0, 3, 4, 0}, {1, 2, 2}},
    {"resize bilinear, legacy corners", [](NetBuilder& n, int x) { n.output(n.resizeBilinear(x, 1, 4)); },
     {0, 1}, {0, 0.5f, 1, 1}, {1, 1, 2, 1}},
    {"resize bilinear, aligned corners", [](NetBuilder& n, int x) { n.output(n.resizeBilinear(x, 1, 4, true, false)); },
     {0, 1}, {0, 1.0f / 3, 2.0f / 3, 1}, {1, 1, 2, 1}},
    {"resize bilinear, half-pixel centres", [](NetBuilder& n, int x) { n.output(n.resizeBilinear(x, 1, 4, false, true)); },
     {0, 1}, {0, 0.25f, 0.75f, 1}, {1, 1, 2, 1}},
    {"fully connected", [](NetBuilder& n, int x) { n.output(n.fullyConnected(x, n.constant({2, 3}, {1, 0, -1, 0.5f, 0.5f, 0.5f}), n.constant({2}, {10, 0}))); },
     {1, 2, 3}, {8, 3}, {1, 3}},
    {"concatenation on the last axis", [](NetBuilder& n, int x) { n.output(n.concatenation({x, n.relu(x)}, 1)); },
     {-1, 2}, {-1, 2, 0, 2}, {1, 2}},
};

class ExactOperator : public ::testing::TestWithParam<ExactCase> {};

// Both executors are checked against the worked values rather than each other, so a fault shared
// by both still fails. The tolerance is a tighter 1e-6.
TEST_P(ExactOperator, BothExecutorsGiveTheWorkedValues) {
    NetBuilder net;
    // The input tensor is made and handed to build in one step; only the first output is compared
    // below.
    GetParam().build(net, net.input(GetParam().shape));
    const auto bytes = mw::writeTflite(net.take());
    auto interpreter = tflr::Interpreter::fromBuffer(bytes);
    auto reference = tflr::ReferenceExecutor::fromBuffer(bytes);
    EXPECT_TRUE(closeRelative(runAll(*interpreter, interpreter->outputTensors(), GetParam().input)[0], GetParam().expected, 1e-6));
    EXPECT_TRUE(closeRelative(runAll(reference, interpreter->outputTensors(), GetParam().input)[0], GetParam().expected, 1e-6));
}

INSTANTIATE_TEST_SUITE_P(Worked, ExactOperator, ::testing::ValuesIn(kExact), [](const auto& info) { return caseName(info.param.name); });

}  // namespace
