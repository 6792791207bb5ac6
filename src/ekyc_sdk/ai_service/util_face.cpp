/*
 * Decodes the face detector's raw outputs into faces. getAnchors lays out the anchor centres.
 * process squashes the scores and hands the boxes to convertToDetections, which decodes each
 * passing box with decodeBox. origNms then keeps the best of any overlapping faces, and
 * removeFixedFalseDetection filters the result. Box i uses anchor i and score i, so the anchor
 * list and the raw tensors must be indexed alike.
 */
#include "ekyc_sdk/ai_service/util_face.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace ekyc::sdk {
namespace {

double calculateScale(double minScale, double maxScale, int strideIndex, int numStrides) {
    // Runs linearly from minScale at index 0 to maxScale at the last stride; e.g. with the
    // defaults and four strides, index 1 gives 0.1484375 + 0.6015625 / 3 ≈ 0.349.
    return minScale + (maxScale - minScale) * strideIndex / (numStrides - 1.0);
}

// std::round rounds halves away from zero, so 88.5 becomes 89.
double roundHalfAway(double v) { return std::round(v); }

}  // namespace

std::vector<Anchor> getAnchors(const AnchorOption& options) {
    std::vector<Anchor> anchors;
    const int numStrides = static_cast<int>(options.strides.size());
    // A stride list whose length disagrees with numLayers yields no anchors at all.
    if (numStrides != options.numLayers) return anchors;

    int layerId = 0;
    while (layerId < numStrides) {
        // (aspect ratio, scale) pairs of this stride's layers; with fixed anchor sizes they only count anchors per cell.
        std::vector<std::pair<double, double>> pairs;
        int last = layerId;
        // Consecutive equal strides are folded into one feature map. With strides 16, 32, 32, 32,
        // the first pass takes one layer and the second pass takes the other three.
        while (last < numStrides && options.strides[last] == options.strides[layerId]) {
            const double scale = calculateScale(options.minScale, options.maxScale, last, numStrides);
            for (double ratio : options.aspectRatios) pairs.emplace_back(ratio, scale);
            // Each layer adds one pair per aspect ratio, plus one more when
            // interpolatedScaleAspectRatio is positive, so the defaults give two pairs per layer.
            if (options.interpolatedScaleAspectRatio > 0) {
                const double next =
                    last == numStrides - 1 ? 1.0 : calculateScale(options.minScale, options.maxScale, last + 1, numStrides);
                pairs.emplace_back(options.interpolatedScaleAspectRatio, std::sqrt(scale * next));
            }
            ++last;
        }
        const int stride = options.strides[layerId];
        int mapHeight, mapWidth;
        // Explicit map sizes, when given, are indexed by the group's first layer.
        if (options.featureMapHeightSize() > 0) {
            mapHeight = options.featureMapHeight[layerId];
            mapWidth = options.featureMapWidth[layerId];
        } else {
            mapHeight = static_cast<int>(std::ceil(static_cast<double>(options.inputSizeHeight) / stride));
            mapWidth = static_cast<int>(std::ceil(static_cast<double>(options.inputSizeWidth) / stride));
        }
        // Every cell gets one anchor per pair, centred on the cell with unit width and height.
        // With the defaults this gives 16 * 16 * 2 + 8 * 8 * 6 = 512 + 384 = 896 anchors.
        for (int y = 0; y < mapHeight; ++y)
            for (int x = 0; x < mapWidth; ++x)
                for (std::size_t p = 0; p < pairs.size(); ++p)
                    anchors.push_back({(x + options.anchorOffsetX) / mapWidth, (y + options.anchorOffsetY) / mapHeight,
                                       1.0, 1.0});
        layerId = last;
    }
    return anchors;
}

std::vector<Detection> process(const OptionsFace& options, std::span<const float> rawScores,
                               std::span<const float> rawBoxes, const std::vector<Anchor>& anchors) {
    const auto boxes = static_cast<std::size_t>(options.numBoxes);
    // The size checks come first so the loops below never read past the tensors; any extra
    // trailing values are ignored.
    if (rawScores.size() < boxes * options.numClasses)
        throw DetectorOutputError("the detector gave " + std::to_string(rawScores.size()) + " scores, expected " +
                                  std::to_string(boxes * options.numClasses));
    if (rawBoxes.size() < boxes * options.numCoords)
        throw DetectorOutputError("the detector gave " + std::to_string(rawBoxes.size()) + " box values, expected " +
                                  std::to_string(boxes * options.numCoords));
    if (anchors.size() < boxes) throw DetectorOutputError("fewer anchors than boxes");

    std::vector<double> scores(boxes);
    std::vector<int> classes(boxes);
    const double clip = options.scoreClippingThresh;
    for (std::size_t i = 0; i < boxes; ++i) {
        // The start value is the smallest positive double, so any class with a larger squashed
        // score wins; bestClass stays -1 only if none does.
        double best = std::numeric_limits<double>::denorm_min();
        int bestClass = -1;
        for (int c = 0; c < options.numClasses; ++c) {
            double s = rawScores[i * options.numClasses + c];
            // Raw scores are clamped to ±scoreClippingThresh before the sigmoid; e.g. 0 gives 0.5
            // and 2 gives about 0.88.
            if (s < -clip) s = -clip;
            if (s > clip) s = clip;
            s = 1.0 / (1.0 + std::exp(-s));
            if (s > best) {
                best = s;
                bestClass = c;
            }
        }
        scores[i] = best;
        classes[i] = bestClass;
    }
    return convertToDetections(rawBoxes, anchors, scores, classes, options);
}

std::vector<Detection> convertToDetections(std::span<const float> rawBoxes, const std::vector<Anchor>& anchors,
                                           const std::vector<double>& scores, const std::vector<int>& /*classes*/,
                                           const OptionsFace& options) {
    std::vector<Detection> detections;
    for (int i = 0; i < options.numBoxes; ++i) {
        // With minScoreThresh 0.8, only raw scores of about 1.39 (ln 4) or more pass.
        if (scores[i] < options.minScoreThresh) continue;
        const std::array<double, 16> v = decodeBox(rawBoxes, i, anchors, options);
        Detection d;
        d.score = scores[i];
        // decodeBox returns yMin, xMin, yMax, xMax first, so x and y are swapped back here and
        // each size is the difference of two edges.
        d.xMin = v[1];
        d.yMin = v[0];
        d.width = v[3] - v[1];
        d.height = v[2] - v[0];
        d.landmarks.reserve(options.numKeypoints);
        // Landmark k takes the x, y pair at positions 4 + 2k and 5 + 2k.
        for (int k = 0; k < options.numKeypoints; ++k) d.landmarks.push_back({v[4 + 2 * k], v[5 + 2 * k]});
        detections.push_back(std::move(d));
    }
    return detections;
}

std::array<double, 16> decodeBox(std::span<const float> rawBoxes, int i, const std::vector<Anchor>& anchors,
                                 const OptionsFace& options) {
    // Box i starts at i * numCoords in the flat box tensor: centre x, centre y, width and height,
    // then the keypoints from keypointCoordOffset.
    const std::size_t offset = static_cast<std::size_t>(options.numCoords) * i;
    const Anchor& a = anchors[i];
    // Each offset is divided by its scale, multiplied by the anchor size and shifted by the anchor
    // centre; e.g. raw x 25.6 with scale 256, unit width and centre 0.5 gives 0.6.
    const double xc = rawBoxes[offset] / options.xScale * a.width + a.xCenter;
    const double yc = rawBoxes[offset + 1] / options.yScale * a.height + a.yCenter;
    const double w = rawBoxes[offset + 2] / options.wScale * a.width;
    const double h = rawBoxes[offset + 3] / options.hScale * a.height;
    std::array<double, 16> values{};
    // The corners lie half the height or width on either side of the centre.
    values[0] = yc - h / 2;
    values[1] = xc - w / 2;
    values[2] = yc + h / 2;
    values[3] = xc + w / 2;
    for (int k = 0; k < options.numKeypoints; ++k) {
        const std::size_t at = offset + options.keypointCoordOffset + 2 * k;
        values[4 + 2 * k] = rawBoxes[at] / options.xScale * a.width + a.xCenter;
        values[5 + 2 * k] = rawBoxes[at + 1] / options.yScale * a.height + a.yCenter;
    }
    return values;
}

std::vector<Detection> origNms(const std::vector<Detection>& detections, double width, double height) {
    constexpr double overlapLimit = 0.3;
    const std::size_t n = detections.size();
    if (n == 0) return {};
    // Boxes are converted to pixel coordinates with the given image size, so the areas share units
    // with the intersections below.
    std::vector<double> x1(n), y1(n), x2(n), y2(n), area(n), scores(n);
    for (std::size_t k = 0; k < n; ++k) {
        const Detection& d = detections[k];
        x1[k] = d.xMin * width;
        x2[k] = (d.xMin + d.width) * width;
        y1[k] = d.yMin * height;
        y2[k] = (d.yMin + d.height) * height;
        area[k] = (x2[k] - x1[k]) * (y2[k] - y1[k]);
        scores[k] = d.score;
    }
    // Ascending scores, each mapped to the first detection holding it: equal scores repeat that index.
    std::vector<double> sorted = scores;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::size_t> order;
    order.reserve(n);
    for (double s : sorted)
        order.push_back(static_cast<std::size_t>(std::find(scores.begin(), scores.end(), s) - scores.begin()));

    std::vector<std::size_t> kept;
    std::vector<std::size_t> suppressed;
    // Each pass keeps the best remaining index, the last in ascending order. It then drops from
    // the order every index whose overlap with it exceeds 0.3, so kept ends up best first.
    while (!order.empty()) {
        const std::size_t last = order.size() - 1;
        const std::size_t i = order[last];
        kept.push_back(i);
        suppressed.clear();
        for (std::size_t j = 0; j < last; ++j) {
            const std::size_t r = order[j];
            const double w = std::max(0.0, std::min(x2[i], x2[r]) - std::max(x1[i], x1[r]));
            const double h = std::max(0.0, std::min(y2[i], y2[r]) - std::max(y1[i], y1[r]));
            const double inter = w * h;
            // Overlap is intersection over union. For example, two 10 x 10 boxes offset by 5 in x
            // share 50, giving 50 / 150 ≈ 0.33, which is enough to suppress.
            const double overlap = inter / ((area[i] + area[r]) - inter);
            if (overlap > overlapLimit) suppressed.push_back(r);
        }
        // The kept index is removed before the suppressed ones are looked up, so the searches
        // below skip it.
        order.pop_back();
        for (std::size_t r : suppressed) {
            auto at = std::find(order.begin(), order.end(), r);
            if (at != order.end()) order.erase(at);
        }
    }
    std::vector<Detection> result;
    result.reserve(kept.size());
    // The result holds copies of the kept detections, in the order they were kept.
    for (std::size_t k : kept) result.push_back(detections[k]);
    return result;
}

void removeFixedFalseDetection(std::vector<Detection>& detections) {
    // The search runs from the back, so the last matching detection is the one removed, and each
    // call removes at most one.
    for (auto it = detections.rbegin(); it != detections.rend(); ++it) {
        // Each field is compared as a rounded percentage; e.g. any xMin from 0.885 up to just
        // below 0.895 matches 89.
        if (roundHalfAway(it->xMin * 100) == 89 && roundHalfAway(it->yMin * 100) == 2 &&
            roundHalfAway(it->width * 100) == 9 && roundHalfAway(it->height * 100) == 9) {
            // std::next(it).base() turns the reverse iterator into the forward iterator of the
            // same element.
            detections.erase(std::next(it).base());
            return;
        }
    }
}

}  // namespace ekyc::sdk
