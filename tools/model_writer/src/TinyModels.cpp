// Stand-in models with designed weights: small graphs whose answers are chosen by what the picture
// shows, so tests and the demo can pick a verdict by the picture they feed.

#include "model_writer/Models.h"

#include <cmath>
#include <map>
#include <stdexcept>

namespace mw {

namespace {

using Matrix = std::vector<std::vector<float>>;  // rows = output channels

// A 1x1 convolution with the given weight rows.
int pointwise(NetBuilder& net, int x, const Matrix& rows, std::vector<float> bias,
              Activation activation = Activation::None) {
    const int in = net.shape(x)[3];
    const int out = static_cast<int>(rows.size());
    std::vector<float> filter;
    for (const auto& row : rows) {
        if (static_cast<int>(row.size()) != in) throw std::logic_error("pointwise row size");
        filter.insert(filter.end(), row.begin(), row.end());
    }
    const int f = net.constant({out, 1, 1, in}, std::move(filter));
    const int b = net.constant({out}, std::move(bias));
    return net.conv2d(x, f, b, 1, Padding::Valid, activation);
}

// 6 * clamp((a . rgb - threshold) / width, 0, 1) on colour values 0..255, given the picture as
// `scale * rgb + offset` (the detector sees (rgb - 127.5) / 127.5).
std::pair<std::vector<float>, float> indicatorRow(std::array<double, 3> a, double threshold, double width,
                                                  double scale, double offset) {
    // rgb = (x - offset) / scale
    std::vector<float> row(3);
    double constant = -threshold;
    for (int k = 0; k < 3; ++k) {
        row[k] = static_cast<float>(6.0 / width * a[k] / scale);
        constant -= a[k] * offset / scale;
    }
    return {row, static_cast<float>(6.0 / width * constant)};
}

int indicator(NetBuilder& net, int x, std::array<double, 3> a, double threshold, double width, double scale,
              double offset) {
    auto [row, bias] = indicatorRow(a, threshold, width, scale, offset);
    return pointwise(net, x, {row}, {bias}, Activation::Relu6);
}

// ---- face detector ----

constexpr float kCellPixels = 4.0f;
constexpr float kMaskScale = 6.0f;  // the skin mask runs 0..6
constexpr float kSoftmaxSharpness = 12.0f;

// Keypoints of a frontal face as fractions of the box: right eye, left eye, nose, mouth, right ear, left ear.
constexpr float kKeypoints[6][2] = {{-0.18f, -0.12f}, {0.18f, -0.12f}, {0.0f, 0.05f},
                                    {0.0f, 0.22f},    {-0.45f, -0.02f}, {0.45f, -0.02f}};

// One anchor of every cell of a layer: it looks at a window of the mask around its cell.
struct AnchorSlot {
    int window;       // mask cells seen around the anchor (even)
    float logitBase;  // a clear blob's logit; narrower windows score higher, so they win the suppression
};

struct AnchorLayer {
    int grid;    // anchor cells per side
    int stride;  // mask cells between anchors
    int slots;   // anchors per cell; slots without a window never fire
    std::vector<AnchorSlot> windows;
    float centreCoverage;  // > 0: share of the anchor cell the blob must cover; 0: any part of it
};

// Per-anchor features, one channel each.
enum Feature { kCentreX, kCentreY, kWidth, kHeight, kEdge, kBandWidth, kBandHeight, kFeatures };

// A row of weights over the features.
std::vector<float> over(std::initializer_list<std::pair<Feature, float>> terms) {
    std::vector<float> row(kFeatures, 0.0f);
    for (const auto& [feature, weight] : terms) row[feature] = weight;
    return row;
}

// Logits [1,g,g,slots] and boxes [1,g,g,16*slots] of one slot; the other slots' channels are zero.
// For every anchor, the occupied columns and rows of the skin mask within its window give the blob's
// extent (their count) and centre (softmax-weighted mean position). The anchor fires when that centre
// lies in its own cell and on the blob, the blob is at least 3 cells wide and tall, it does not touch
// the window's edge (so it is seen whole), and it is as wide in the anchor's own band of rows (and as
// tall in its band of columns) as in the whole window, which two blobs at different heights are not.
std::pair<int, int> anchorSlot(NetBuilder& net, int mask, const AnchorLayer& layer, int slot) {
    const int s = layer.stride, w = layer.windows[slot].window;

    // Channel j of a gathered profile is cell j of the anchor's window.
    std::vector<float> pick(std::size_t(w) * w, 0.0f);
    for (int j = 0; j < w; ++j) pick[std::size_t(j) * w + j] = 1.0f / kMaskScale;
    const int pickColumns = net.constant({w, 1, w, 1}, pick);
    const int pickRows = net.constant({w, w, 1, 1}, pick);
    const int zeros = net.constant({w}, std::vector<float>(w, 0.0f));
    auto gatherColumns = [&](int profile) { return net.conv2d(profile, pickColumns, zeros, 1, s, Padding::Same); };
    auto gatherRows = [&](int profile) { return net.conv2d(profile, pickRows, zeros, s, 1, Padding::Same); };
    const int columns = gatherColumns(net.maxPool(mask, w, 1, s, 1, Padding::Same));  // [1,g,g,w]
    const int rows = gatherRows(net.maxPool(mask, 1, w, 1, s, Padding::Same));
    const int bandColumns = gatherColumns(net.maxPool(mask, s, 1, s, 1, Padding::Valid));  // anchor's rows only
    const int bandRows = gatherRows(net.maxPool(mask, 1, s, 1, s, Padding::Valid));

    std::vector<float> offsets(w), ones(w, 1.0f), edges(w, 0.0f);
    for (int j = 0; j < w; ++j) offsets[j] = kCellPixels * (j + 0.5f - w / 2.0f);
    edges.front() = edges.back() = 1.0f;
    auto into = [&](int profile, std::initializer_list<std::pair<Feature, const std::vector<float>*>> uses) {
        Matrix weights(kFeatures, std::vector<float>(w, 0.0f));
        for (const auto& [feature, row] : uses) weights[feature] = *row;
        return pointwise(net, profile, weights, std::vector<float>(kFeatures, 0.0f));
    };
    const int extent = net.add(into(columns, {{kWidth, &ones}, {kEdge, &edges}}),
                               into(rows, {{kHeight, &ones}, {kEdge, &edges}}));
    const int centre = net.add(into(net.softmax(columns, kSoftmaxSharpness), {{kCentreX, &offsets}}),
                               into(net.softmax(rows, kSoftmaxSharpness), {{kCentreY, &offsets}}));
    const int band = net.add(into(bandColumns, {{kBandWidth, &ones}}), into(bandRows, {{kBandHeight, &ones}}));
    const int features = net.add(net.add(extent, centre), band);

    const float half = kCellPixels * s / 2.0f;
    const int penalties = pointwise(net, features,
                                    {over({{kCentreX, 1}}), over({{kCentreX, -1}}), over({{kCentreY, 1}}),
                                     over({{kCentreY, -1}}), over({{kWidth, -1}}), over({{kHeight, -1}}),
                                     over({{kWidth, 1}, {kBandWidth, -1}}), over({{kHeight, 1}, {kBandHeight, -1}})},
                                    {-half, -half, -half, -half, 3, 3, -2, -2}, Activation::Relu);
    Matrix penaltyRows(layer.slots, std::vector<float>(8, 0.0f));
    penaltyRows[slot] = {-1, -1, -1, -1, -4, -4, -2, -2};
    Matrix edgeRows(layer.slots, std::vector<float>(kFeatures, 0.0f));
    edgeRows[slot] = over({{kEdge, -4}});
    std::vector<float> base(layer.slots, 0.0f);
    base[slot] = layer.windows[slot].logitBase;
    int score = net.add(pointwise(net, penalties, penaltyRows, std::vector<float>(layer.slots, 0.0f)),
                        pointwise(net, features, edgeRows, base));

    // Box centre offset and size in pixels, then the keypoints placed on the box.
    Matrix boxRows(std::size_t(layer.slots) * 16, std::vector<float>(kFeatures, 0.0f));
    auto* rowsOfSlot = &boxRows[std::size_t(slot) * 16];
    rowsOfSlot[0] = over({{kCentreX, 1}});
    rowsOfSlot[1] = over({{kCentreY, 1}});
    rowsOfSlot[2] = over({{kWidth, kCellPixels}});
    rowsOfSlot[3] = over({{kHeight, kCellPixels}});
    for (int k = 0; k < 6; ++k) {
        rowsOfSlot[4 + 2 * k] = over({{kCentreX, 1}, {kWidth, kCellPixels * kKeypoints[k][0]}});
        rowsOfSlot[5 + 2 * k] = over({{kCentreY, 1}, {kHeight, kCellPixels * kKeypoints[k][1]}});
    }
    const int box = pointwise(net, features, boxRows, std::vector<float>(std::size_t(layer.slots) * 16, 0.0f));
    return {score, box};
}

void anchorLayer(NetBuilder& net, int mask, const AnchorLayer& layer, std::vector<int>& boxes,
                 std::vector<int>& logits) {
    const int g = layer.grid, s = layer.stride;
    int score = -1, box = -1;
    for (int slot = 0; slot < static_cast<int>(layer.windows.size()); ++slot) {
        const auto [slotScore, slotBox] = anchorSlot(net, mask, layer, slot);
        score = score < 0 ? slotScore : net.add(score, slotScore);
        box = box < 0 ? slotBox : net.add(box, slotBox);
    }

    // The centre of a blob lies on it; a centre in empty space is two blobs seen as one. Cells of the
    // far-sighted layer are large, so there most of the cell must be covered.
    const int cellCover = layer.centreCoverage > 0 ? net.averagePool(mask, s, s, s, s, Padding::Valid)
                                                   : net.maxPool(mask, s, s, s, s, Padding::Valid);  // [1,g,g,1]
    const float needed = layer.centreCoverage > 0 ? layer.centreCoverage : 0.5f;
    const int emptyCentre = pointwise(net, cellCover, {{-1.0f / kMaskScale}}, {needed}, Activation::Relu);
    score = net.add(score, pointwise(net, emptyCentre, Matrix(layer.slots, std::vector<float>{-20.0f}),
                                     std::vector<float>(layer.slots, 0.0f)));
    // Slots without a window stay silent; a tiny per-anchor bias keeps two equally clear faces from
    // scoring exactly alike.
    std::vector<float> bias(std::size_t(g) * g * layer.slots, 0.0f);
    for (int cell = 0; cell < g * g; ++cell)
        for (int slot = 0; slot < layer.slots; ++slot)
            bias[std::size_t(cell) * layer.slots + slot] =
                slot < static_cast<int>(layer.windows.size()) ? 1e-3f * (cell * layer.slots + slot) / (g * g * layer.slots)
                                                               : -20.0f;
    score = net.add(score, net.constant({1, g, g, layer.slots}, bias));

    const int anchors = g * g * layer.slots;
    boxes.push_back(net.reshape(box, {1, anchors, 16}));
    logits.push_back(net.reshape(score, {1, anchors, 1}));
}

}  // namespace

Network tinyFaceDetector() {
    NetBuilder net("stand-in face detector: finds skin-coloured blobs");
    const int picture = net.input({1, 256, 256, 3});
    const int cells = net.averagePool(picture, 4, 4, 4, 4, Padding::Valid);  // [1,64,64,3]
    // Skin: R - B >= 55, G >= 55, R >= G, B >= 25 (each ramps in over the width before it).
    const double scale = 1.0 / 127.5, offset = -1.0;
    const int redOverBlue = indicator(net, cells, {1, 0, -1}, 35, 20, scale, offset);
    const int green = indicator(net, cells, {0, 1, 0}, 35, 20, scale, offset);
    const int redOverGreen = indicator(net, cells, {1, -1, 0}, -15, 15, scale, offset);
    const int blue = indicator(net, cells, {0, 0, 1}, 10, 15, scale, offset);
    const int product = net.mul(net.mul(redOverBlue, green), net.mul(redOverGreen, blue));  // 0..6^4
    // Hardened to 0..6: cells at least three-quarters skin count fully, a quarter or less not at all.
    const int mask = pointwise(net, product, {{12.0f / 1296.0f}}, {-3.0f}, Activation::Relu6);  // [1,64,64,1]

    std::vector<int> boxes, logits;
    // 16 x 16 cells of 16 pixels see 64 or 96 pixels around them; 8 x 8 cells of 32 pixels see 128 up to
    // 320 (the whole picture). Narrower views score a little higher, so they win over a wider view that
    // merges two faces.
    anchorLayer(net, mask, {16, 4, 2, {{16, 4.6f}, {24, 4.5f}}, 0.0f}, boxes, logits);
    anchorLayer(net, mask, {8, 8, 6, {{32, 4.4f}, {48, 4.3f}, {64, 4.2f}, {80, 4.1f}}, 0.6f}, boxes, logits);
    net.output(net.concatenation(boxes, 1), "regressors");
    net.output(net.concatenation(logits, 1), "classificators");
    return net.take();
}

// ---- card classifier ----

const std::vector<CardColour>& cardColourTable() {
    static const std::vector<CardColour> table = [] {
        // Chosen colours for the classes tests and the demo use; the rest take the remaining buckets.
        std::map<std::array<int, 3>, int> chosen = {
            {{128, 128, 128}, 0},  // invalid_background: a grey, busy scene
            {{0, 0, 255}, 1},      // valid_front_CCCD: blue
            {{0, 255, 0}, 2},      // valid_back_CCCD: green
            {{0, 128, 255}, 3},    // valid_front_CMND: azure
            {{0, 255, 128}, 4},    // valid_back_CMND: spring green
            {{255, 128, 128}, 5},  // invalid_hand_cover_CCCD_front: salmon
            {{0, 0, 0}, 7},        // invalid_cut_edge_CCCD_front: black
            {{255, 255, 255}, 9},  // invalid_spotlight_CCCD_front: white
            {{128, 0, 255}, 17},   // valid_front_chip: violet
            {{128, 255, 0}, 18},   // valid_back_chip: chartreuse
            {{255, 0, 0}, 25},     // valid_PASSPORT: red
        };
        std::vector<int> rest = {6, 8, 10, 11, 12, 13, 14, 15, 16, 19, 20, 21, 22, 23, 24};
        std::vector<CardColour> result;
        std::size_t next = 0;
        for (const int r : {0, 128, 255})
            for (const int g : {0, 128, 255})
                for (const int b : {0, 128, 255}) {
                    const auto it = chosen.find({r, g, b});
                    if (it != chosen.end()) result.push_back({it->second, {r, g, b}});
                    else if (next < rest.size()) result.push_back({rest[next++], {r, g, b}});
                }
        return result;
    }();
    return table;
}

Network tinyCardClassifier() {
    NetBuilder net("stand-in card classifier: the class follows the picture's mean colour");
    const int picture = net.input({1, 224, 224, 3});
    const int meanColour = net.mean(picture, false);  // [1,3]
    // Nearest prototype colour: score = g * (2 p.c - |p|^2) / 255^2; the |c|^2 term is common to all.
    constexpr double sharpness = 30.0;
    std::vector<float> weights(26 * 3, 0.0f), bias(26, -1000.0f);
    for (const CardColour& entry : cardColourTable()) {
        double norm = 0;
        for (int k = 0; k < 3; ++k) {
            weights[entry.classIndex * 3 + k] = static_cast<float>(sharpness * 2.0 * entry.rgb[k] / (255.0 * 255.0));
            norm += double(entry.rgb[k]) * entry.rgb[k];
        }
        bias[entry.classIndex] = static_cast<float>(-sharpness * norm / (255.0 * 255.0));
    }
    const int scores = net.fullyConnected(meanColour, net.constant({26, 3}, weights), net.constant({26}, bias));
    net.output(net.softmax(scores), "scores");
    return net.take();
}

// ---- face-liveness classifier ----

Network tinyLivenessClassifier() {
    NetBuilder net("stand-in face-liveness classifier: VALID unless a colour cue covers enough of the picture");
    const int picture = net.input({1, 224, 224, 3});
    // Per-pixel cues, each 0..6: black, light blue, yellow, green, magenta.
    Matrix rows;
    std::vector<float> bias;
    const struct { std::array<double, 3> a; double threshold; } cues[] = {
        {{-1.0 / 3, -1.0 / 3, -1.0 / 3}, -40},  // black: mean channel <= 30
        {{-1, 0, 1}, 50},                       // light blue: B - R >= 60
        {{0.5, 0.5, -1}, 140},                  // yellow: (R+G)/2 - B >= 150
        {{-0.5, 1, -0.5}, 90},                  // green: G - (R+B)/2 >= 100
        {{0.5, -1, 0.5}, 140},                  // magenta: (R+B)/2 - G >= 150
    };
    for (const auto& cue : cues) {
        auto [row, b] = indicatorRow(cue.a, cue.threshold, 10, 1.0, 0.0);
        rows.push_back(row);
        bias.push_back(b);
    }
    const int cueMap = pointwise(net, picture, rows, bias, Activation::Relu6);
    const int halves = net.averagePool(cueMap, 112, 224, 112, 224, Padding::Valid);  // [1,2,1,5]: upper, lower
    const int fractions = net.reshape(halves, {1, 10});
    // Logits: VALID 1; a cue wins once it covers more than a quarter of its region (x3 for sharper scores).
    constexpr float k = 3.0f * 4.0f / 6.0f;
    enum { Black, Blue, Yellow, Green, Magenta };
    auto upper = [](int cue) { return cue; };
    auto lower = [](int cue) { return 5 + cue; };
    std::vector<float> weights(6 * 10, 0.0f);
    auto set = [&](int cls, int feature, float value) { weights[cls * 10 + feature] = value; };
    set(1, upper(Yellow), k / 2), set(1, lower(Yellow), k / 2);    // HAND
    set(2, lower(Blue), k);                                        // MASK
    set(3, upper(Black), k);                                       // SUNGLASSES
    set(4, upper(Green), k / 2), set(4, lower(Green), k / 2);      // COVER
    set(5, upper(Magenta), k / 2), set(5, lower(Magenta), k / 2);  // beyond the named classes: NO_FACE
    const int scores = net.fullyConnected(fractions, net.constant({6, 10}, weights),
                                          net.constant({6}, {3.0f, 0, 0, 0, 0, 0}));
    net.output(net.softmax(scores), "scores");
    return net.take();
}

}  // namespace mw
