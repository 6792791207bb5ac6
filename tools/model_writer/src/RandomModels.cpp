// Full-size graphs with random weights, shaped like a Keras MobileNetV2 classifier and like the
// BlazeFace back-camera detector, for timing and for checking the runner against the reference.

#include "model_writer/Models.h"

#include <cmath>
#include <random>

namespace mw {

namespace {

// Wraps one Mersenne Twister engine shared by every draw of a writer, so the weights depend on the
// seed and on the exact order in which constants are created; reordering two constant calls
// changes every weight drawn after them.
class RandomWeights {
public:
    explicit RandomWeights(unsigned seed) : engine_(seed) {}

    // He-style scale keeps activations of a deep random network in a sane range.
    std::vector<float> normal(std::size_t count, double stddev) {
        // Each value is drawn in double precision and narrowed to float; a count of 0 yields an
        // empty vector without advancing the engine.
        std::normal_distribution<double> dist(0.0, stddev);
        std::vector<float> values(count);
        for (float& v : values) v = static_cast<float>(dist(engine_));
        return values;
    }
    // Same pattern as normal, drawing from [low, high); the writers use it for small biases.
    std::vector<float> uniform(std::size_t count, double low, double high) {
        std::uniform_real_distribution<double> dist(low, high);
        std::vector<float> values(count);
        for (float& v : values) v = static_cast<float>(dist(engine_));
        return values;
    }

private:
    std::mt19937 engine_;
};

// Rounds value to the nearest multiple of divisor, never below divisor, and steps up one multiple
// when rounding lost more than 10%. Example with alpha 0.35: 32 * 0.35 = 11.2, (11.2 + 4)
// truncates to 15, 15 / 8 * 8 = 8, and since 8 < 0.9 * 11.2 = 10.08 the result becomes 16.
int makeDivisible(double value, int divisor = 8) {
    int rounded = std::max(divisor, static_cast<int>(value + divisor / 2.0) / divisor * divisor);
    if (rounded < 0.9 * value) rounded += divisor;
    return rounded;
}

// Each helper appends layers to net_ and returns the index of its output tensor, which the next
// helper takes as input.
class MobileNetV2Writer {
public:
    MobileNetV2Writer(const MobileNetV2Options& options)
        : options_(options), random_(options.seed), net_("MobileNetV2-shaped classifier, random weights") {}

    Network build() {
        const int s = options_.inputSize;
        int x = net_.input({1, s, s, 3});
        int channels = makeDivisible(32 * options_.alpha);
        // Pads one row at the bottom and one column on the right before a 3x3 stride-2 Valid
        // convolution; with inputSize 224 that gives 225, then (225 - 3) / 2 + 1 = 112.
        x = net_.pad(x, {{0, 0}, {0, 1}, {0, 1}, {0, 0}});
        x = conv(x, 3, channels, 2, Activation::Relu6, Padding::Valid);

        struct Stage { int expansion, channels, repeats, stride; };
        // Each row is expansion factor, output channels before alpha scaling, block count and the
        // stride of the first block only; four stride-2 rows plus the stem reduce the map to 1/32,
        // 7x7 for a 224 input.
        const Stage stages[] = {{1, 16, 1, 1}, {6, 24, 2, 2}, {6, 32, 3, 2}, {6, 64, 4, 2},
                                {6, 96, 3, 1}, {6, 160, 3, 2}, {6, 320, 1, 1}};
        for (const Stage& stage : stages) {
            const int out = makeDivisible(stage.channels * options_.alpha);
            // Only the first repeat strides, so later repeats keep size and channels and therefore
            // get the residual add.
            for (int r = 0; r < stage.repeats; ++r) x = invertedResidual(x, stage.expansion, out, r == 0 ? stage.stride : 1);
        }
        // The last 1x1 convolution widens with alpha only above 1; smaller multipliers keep 1280
        // channels.
        const int last = options_.alpha > 1.0f ? makeDivisible(1280 * options_.alpha) : 1280;
        x = conv(x, 1, last, 1, Activation::Relu6, Padding::Same);
        // Averages over height and width without keeping them, giving [1, last] for the fully
        // connected layer.
        x = net_.mean(x, false);
        // Classifier weights use stddev sqrt(1 / last) with no ReLU gain, since softmax follows
        // instead of a rectifier.
        const int weights = net_.constant({options_.classes, last}, random_.normal(std::size_t(options_.classes) * last,
                                                                                     std::sqrt(1.0 / last)));
        const int bias = net_.constant({options_.classes}, random_.uniform(options_.classes, -0.1, 0.1));
        x = net_.fullyConnected(x, weights, bias);
        net_.output(net_.softmax(x), "scores");
        return net_.take();
    }

private:
    // Filters are laid out [out, kernel, kernel, in]; stddev is sqrt(gain / fan-in), with gain 2
    // before ReLU6 and 1 for the linear projection, e.g. a 1x1 ReLU6 conv from 96 channels uses
    // sqrt(2 / 96) ≈ 0.144.
    int conv(int x, int kernel, int out, int stride, Activation activation, Padding padding) {
        const int in = net_.shape(x)[3];
        const double gain = activation == Activation::None ? 1.0 : 2.0;
        const int filter = net_.constant({out, kernel, kernel, in},
                                         random_.normal(std::size_t(out) * kernel * kernel * in,
                                                        std::sqrt(gain / (kernel * kernel * in))));
        const int bias = net_.constant({out}, random_.uniform(out, -0.05, 0.1));
        return net_.conv2d(x, filter, bias, stride, padding, activation);
    }

    // Channel multiplier is 1, as the filter's last axis equals the input channels. For stride 2,
    // padding the bottom and right by one and using Valid turns a 2k-sized side into (2k + 1 - 3)
    // / 2 + 1 = k.
    int depthwise(int x, int stride) {
        const int channels = net_.shape(x)[3];
        if (stride == 2) x = net_.pad(x, {{0, 0}, {0, 1}, {0, 1}, {0, 0}});  // Keras' correct_pad
        const int filter = net_.constant({1, 3, 3, channels}, random_.normal(std::size_t(9) * channels, std::sqrt(2.0 / 9)));
        const int bias = net_.constant({channels}, random_.uniform(channels, -0.05, 0.1));
        return net_.depthwiseConv2d(x, filter, bias, stride, stride == 2 ? Padding::Valid : Padding::Same,
                                    Activation::Relu6);
    }

    // Expands with a 1x1 ReLU6 conv to in * expansion channels (skipped for expansion 1), filters
    // depthwise, then projects linearly to out; the input is added back only when the shape is
    // unchanged. Example: 24 channels, expansion 6, gives 144, then the depthwise conv, then 24
    // again plus the input.
    int invertedResidual(int x, int expansion, int out, int stride) {
        const int in = net_.shape(x)[3];
        int y = x;
        if (expansion != 1) y = conv(y, 1, in * expansion, 1, Activation::Relu6, Padding::Same);
        y = depthwise(y, stride);
        y = conv(y, 1, out, 1, Activation::None, Padding::Same);
        return stride == 1 && in == out ? net_.add(x, y) : y;
    }

    MobileNetV2Options options_;
    RandomWeights random_;
    NetBuilder net_;
};

class BlazeFaceWriter {
public:
    explicit BlazeFaceWriter(const BlazeFaceOptions& options)
        : options_(options), random_(options.seed), net_("BlazeFace-shaped detector, random weights") {}

    Network build() {
        const int s = options_.inputSize;
        int x = net_.input({1, s, s, 3});
        // A 5x5 stride-2 stem to 24 channels, so the first block's input and output channels
        // match.
        x = net_.relu(conv(x, 5, 24, 2));
        const int plan[][2] = {{24, 1}, {28, 1}, {32, 2}, {36, 1}, {42, 1}, {48, 2}, {56, 1}, {64, 1},
                               {72, 1}, {80, 1}, {88, 1}, {96, 2}, {96, 1}, {96, 1}, {96, 1}, {96, 1}};
        // Three stride-2 entries plus the stem bring the map to 1/16 of the input; channels never
        // shrink along the plan, so blazeBlock's shortcut is only ever zero-padded.
        for (const auto& [channels, stride] : plan) x = blazeBlock(x, channels, stride);
        const int fine = x;  // 1/16 of the input: 2 anchors per cell
        for (const int stride : {2, 1, 1, 1, 1}) x = blazeBlock(x, 96, stride);
        const int coarse = x;  // 1/32: 6 anchors per cell

        std::vector<int> boxes, scores;
        // For a 256 input the fine map is 16x16 with 2 anchors (512 rows) and the coarse map 8x8
        // with 6 (384 rows), so each concatenated output has 896 rows, with 16 box values and 1
        // score per anchor.
        for (const auto& [feature, anchors] : {std::pair{fine, 2}, std::pair{coarse, 6}}) {
            const Shape& f = net_.shape(feature);
            const int cells = f[1] * f[2] * anchors;
            boxes.push_back(net_.reshape(conv(feature, 1, anchors * 16, 1), {1, cells, 16}));
            scores.push_back(net_.reshape(conv(feature, 1, anchors, 1), {1, cells, 1}));
        }
        net_.output(net_.concatenation(boxes, 1), "regressors");
        net_.output(net_.concatenation(scores, 1), "classificators");
        return net_.take();
    }

private:
    // gain defaults to 1, a stddev of sqrt(1 / fan-in); blocks pass 0.25, which halves that
    // stddev.
    int conv(int x, int kernel, int out, int stride, double gain = 1.0) {
        const int in = net_.shape(x)[3];
        const int filter = net_.constant({out, kernel, kernel, in},
                                         random_.normal(std::size_t(out) * kernel * kernel * in,
                                                        std::sqrt(gain / (kernel * kernel * in))),
                                         {}, options_.halfWeights);
        const int bias = net_.constant({out}, random_.uniform(out, -0.1, 0.1), {}, options_.halfWeights);
        return net_.conv2d(x, filter, bias, stride, Padding::Same);
    }

    // The shortcut is matched to the branch by 2x2 max pooling on stride 2 and by zero channels
    // appended on the last axis when out > in, e.g. 28 to 32 appends 4. The depthwise 3x3 conv
    // keeps in channels, the 1x1 conv maps to out, and ReLU follows the sum.
    int blazeBlock(int x, int out, int stride) {
        const int in = net_.shape(x)[3];
        int shortcut = x;
        if (stride == 2) shortcut = net_.maxPool(x, 2, 2, 2, 2, Padding::Valid);
        if (out > in) shortcut = net_.pad(shortcut, {{0, 0}, {0, 0}, {0, 0}, {0, out - in}});
        const int filter = net_.constant({1, 3, 3, in}, random_.normal(std::size_t(9) * in, std::sqrt(1.0 / 9)), {},
                                         options_.halfWeights);
        const int bias = net_.constant({in}, random_.uniform(in, -0.1, 0.1), {}, options_.halfWeights);
        int y = net_.depthwiseConv2d(x, filter, bias, stride, Padding::Same);
        y = conv(y, 1, out, 1, 0.25);  // small residual branches keep 21 stacked blocks in range
        return net_.relu(net_.add(shortcut, y));
    }

    BlazeFaceOptions options_;
    RandomWeights random_;
    NetBuilder net_;
};

}  // namespace

// A small fixed-seed graph that uses each layer kind handled by TfliteWriter's switch, mixing half
// and full-precision constants and producing two outputs.
Network operatorSampler() {
    RandomWeights random(9);
    NetBuilder net("every supported operator");
    const int x = net.input({1, 12, 12, 3});
    auto weights = [&](Shape shape, bool half) {
        const std::size_t count = elementCount(shape);
        return net.constant(std::move(shape), random.normal(count, 0.3), {}, half);
    };
    int y = net.conv2d(net.pad(x, {{0, 0}, {0, 1}, {0, 1}, {0, 0}}), weights({4, 3, 3, 3}, true), weights({4}, true), 2,
                       Padding::Valid, Activation::Relu6);                                      // [1,6,6,4]
    // A [1,3,3,8] filter on 4 input channels gives a channel multiplier of 2, so y becomes
    // [1,6,6,8].
    y = net.depthwiseConv2d(y, weights({1, 3, 3, 8}, true), weights({8}, false), 1, Padding::Same, Activation::Relu);
    // Both pools turn 6x6 into 3x3 (Valid 2x2: (6 - 2) / 2 + 1 = 3; Same with stride 2: ceil(6 /
    // 2) = 3), so the add sees matching shapes.
    y = net.add(net.maxPool(y, 2, 2, 2, 2, Padding::Valid), net.averagePool(y, 3, 3, 2, 2, Padding::Same));
    y = net.mul(net.relu6(y), net.logistic(net.relu(y)));                                       // [1,3,3,8]
    // Upsamples [1,3,3,8] to [1,5,5,8].
    const int up = net.resizeBilinear(y, 5, 5, false, true);
    // The mean without kept dims gives [1,8], matching the [5,8] weights.
    const int scores = net.softmax(net.fullyConnected(net.mean(up, false), weights({5, 8}, false), weights({5}, false)));
    net.output(scores, "scores");
    // [1,9,8] and the kept-dims mean reshaped to [1,1,8] join on axis 1 into [1,10,8].
    net.output(net.concatenation({net.reshape(y, {1, 9, 8}), net.reshape(net.mean(up, true), {1, 1, 8})}, 1), "features");
    return net.take();
}

// Each output is a 16384x16384 single-channel float map, 16384 * 16384 * 4 = 1,073,741,824 bytes,
// while the file stores only its shape; a count of 0 gives a network with no outputs.
Network hugeOutputs(int count) {
    NetBuilder net("outputs far larger than the file");
    const int x = net.input({1, 4, 4, 1});
    for (int i = 0; i < count; ++i) net.output(net.resizeBilinear(x, 16384, 16384));
    return net.take();
}

// Each call builds with a fresh writer and seed, so equal options give equal weights.
Network mobileNetV2(const MobileNetV2Options& options) { return MobileNetV2Writer(options).build(); }
Network blazeFace(const BlazeFaceOptions& options) { return BlazeFaceWriter(options).build(); }

}  // namespace mw
