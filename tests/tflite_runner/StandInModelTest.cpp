// The committed stand-in models answer by what the picture shows, as tools/model_writer/README.md
// tells the capture-library tests and the demo.

#include "RunnerTestSupport.h"
#include "model_writer/Models.h"
#include "model_writer/TfliteWriter.h"

namespace {

using namespace runner_test;
using Colour = std::array<float, 3>;

// kSkin is the colour the detector and liveness cases treat as a face.
constexpr Colour kSkin{224, 172, 140};
constexpr Colour kGrey{128, 128, 128};
constexpr Colour kWhite{245, 245, 245};

// Loads a committed model from under EKYC_ROOT by its asset name.
std::unique_ptr<tflr::Interpreter> loadAsset(const char* name) {
    return tflr::Interpreter::fromAsset(EKYC_ROOT, name);
}

int argmax(const std::vector<float>& scores) {
    // Index of the first largest score, so ties go to the lower index; an empty vector gives 0.
    return static_cast<int>(std::max_element(scores.begin(), scores.end()) - scores.begin());
}

// Compares each committed asset byte for byte with a fresh writer run, so edits to the model code
// must be followed by regenerating the files.
TEST(StandInModels, CommittedFilesAreWhatTheWriterProduces) {
    const std::pair<const char*, mw::Network> models[] = {
        {mw::kFaceDetectorAsset, mw::tinyFaceDetector()},
        {mw::kCardClassifierAsset, mw::tinyCardClassifier()},
        {mw::kLivenessClassifierAsset, mw::tinyLivenessClassifier()},
    };
    for (const auto& [asset, network] : models)
        EXPECT_TRUE(readFile(assetModel(asset)) == mw::writeTflite(network))
            << asset << " is stale: rebuild the stand_in_models target";
}

// Output shapes that decodeFaces and the class tables rely on: 896 anchors x 16 box values, 26
// card classes and 6 liveness verdicts.
TEST(StandInModels, TensorsAreThoseTheCaptureLibraryReads) {
    const auto detector = loadAsset(mw::kFaceDetectorAsset);
    EXPECT_EQ(detector->inputTensors()[0].shape, (std::vector<int>{1, 256, 256, 3}));
    EXPECT_EQ(detector->outputTensors()[0].shape, (std::vector<int>{1, 896, 16}));
    EXPECT_EQ(detector->outputTensors()[1].shape, (std::vector<int>{1, 896, 1}));
    const auto card = loadAsset(mw::kCardClassifierAsset);
    EXPECT_EQ(card->inputTensors()[0].shape, (std::vector<int>{1, 224, 224, 3}));
    EXPECT_EQ(card->outputTensors()[0].shape, (std::vector<int>{1, 26}));
    const auto liveness = loadAsset(mw::kLivenessClassifierAsset);
    EXPECT_EQ(liveness->inputTensors()[0].shape, (std::vector<int>{1, 224, 224, 3}));
    EXPECT_EQ(liveness->outputTensors()[0].shape, (std::vector<int>{1, 6}));
}

// Each table colour is painted as a uniform picture and fed in raw 0..255 form, not normalised.
// Collecting 26 distinct expected classes shows that every card output is reachable.
TEST(StandInCardClassifier, MeanColourChoosesTheClass) {
    const auto card = loadAsset(mw::kCardClassifierAsset);
    std::set<int> classes;
    for (const mw::CardColour& entry : mw::cardColourTable()) {
        const Picture picture(224, 224, {float(entry.rgb[0]), float(entry.rgb[1]), float(entry.rgb[2])});
        const auto scores = runAll(*card, card->outputTensors(), picture.rgb)[0];
        EXPECT_EQ(argmax(scores), entry.classIndex) << entry.rgb[0] << "," << entry.rgb[1] << "," << entry.rgb[2];
        classes.insert(entry.classIndex);
    }
    EXPECT_EQ(classes.size(), 26u);  // every class can be shown
}

TEST(StandInCardClassifier, CardOnABackgroundGoesByItsColour) {
    const auto card = loadAsset(mw::kCardClassifierAsset);
    struct Case { Colour cardColour; int expected; };
    const Case cases[] = {
        {{20, 40, 230}, 1},    // blue card: valid_front_CCCD
        {{30, 220, 40}, 2},    // green card: valid_back_CCCD
        {{230, 30, 30}, 25},   // red: valid_PASSPORT
        {{250, 250, 250}, 9},  // glare: invalid_spotlight_CCCD_front
    };
    for (const Case& c : cases) {
        Picture picture(224, 224, kGrey);
        // Leaves an 8-pixel grey frame around a 208 x 208 card.
        picture.fillRect(8, 8, 216, 216, c.cardColour);  // the card fills most of the crop
        EXPECT_EQ(argmax(runAll(*card, card->outputTensors(), picture.rgb)[0]), c.expected);
    }
    // A near-grey scene with no card must pick class 0 with a score above 0.9.
    const Picture scene(224, 224, {120, 125, 130});
    const auto scores = runAll(*card, card->outputTensors(), scene.rgb)[0];
    EXPECT_EQ(argmax(scores), 0);  // invalid_background
    EXPECT_GT(scores[0], 0.9f);
}

// Every case starts from a white picture; the second replaces it with grey before drawing.
TEST(StandInLivenessClassifier, ColourCuesChooseTheVerdict) {
    const auto liveness = loadAsset(mw::kLivenessClassifierAsset);
    struct Case { const char* what; std::function<void(Picture&)> draw; int expected; };
    const Case cases[] = {
        {"face on white", [](Picture& p) { p.fillEllipse(112, 112, 80, 100, kSkin); }, 0},
        {"face on grey, dark hair", [](Picture& p) { p = Picture(224, 224, kGrey); p.fillEllipse(112, 112, 80, 100, kSkin);
                                                     p.fillRect(40, 0, 184, 20, {60, 40, 30}); }, 0},
        {"yellow hand", [](Picture& p) { p.fillEllipse(112, 112, 80, 100, kSkin); p.fillRect(0, 60, 224, 200, {250, 220, 30}); }, 1},
        {"mask", [](Picture& p) { p.fillEllipse(112, 112, 80, 100, kSkin); p.fillRect(30, 130, 194, 224, {150, 200, 240}); }, 2},
        {"sunglasses", [](Picture& p) { p.fillEllipse(112, 112, 80, 100, kSkin); p.fillRect(20, 50, 204, 100, {10, 10, 10}); }, 3},
        {"green cover", [](Picture& p) { p.fillRect(0, 0, 224, 224, {20, 200, 40}); }, 4},
        {"magenta", [](Picture& p) { p.fillRect(0, 0, 224, 224, {230, 20, 230}); }, 5},
    };
    // The streamed description names the failing case.
    for (const Case& c : cases) {
        Picture picture(224, 224, kWhite);
        c.draw(picture);
        const auto scores = runAll(*liveness, liveness->outputTensors(), picture.rgb)[0];
        EXPECT_EQ(argmax(scores), c.expected) << c.what;
    }
}

class StandInFaceDetector : public ::testing::Test {
protected:
    std::vector<Face> detect(const Picture& picture) {
        // The detector takes the normalised picture. Output 0 holds the boxes and output 1 the
        // logits, decoded at the default size 256.
        const auto outputs = runAll(*detector_, detector_->outputTensors(), picture.normalised());
        return decodeFaces(outputs[0], outputs[1]);
    }
    // A member initialiser, so each test gets a freshly loaded detector.
    std::unique_ptr<tflr::Interpreter> detector_ = loadAsset(mw::kFaceDetectorAsset);
};

// Exactly one face must appear, with edges within 6 pixels of the ellipse's bounds. Only the
// horizontal bounds are clipped to the picture; for example, cx 20 with rx 40 expects left 0 and
// right 60.
TEST_F(StandInFaceDetector, FindsOneBlobWhereItIsAsLargeAsItIs) {
    struct Case { float cx, cy, rx, ry; Colour background; };
    const Case cases[] = {
        {128, 128, 50, 50, kGrey},   {70, 190, 30, 30, kWhite},   {140, 100, 90, 50, kGrey},
        {128, 128, 120, 120, kGrey}, {100, 100, 9, 9, kWhite},    {200, 60, 40, 22, {40, 60, 120}},
        {128, 140, 70, 120, kGrey},  {20, 128, 40, 40, kGrey},  // cut by the picture's edge
    };
    for (const Case& c : cases) {
        Picture picture(256, 256, c.background);
        picture.fillEllipse(c.cx, c.cy, c.rx, c.ry, kSkin);
        const auto faces = detect(picture);
        // ASSERT stops this test here, since faces[0] would not exist.
        ASSERT_EQ(faces.size(), 1u) << "blob at " << c.cx << "," << c.cy;
        const float left = std::max(0.0f, c.cx - c.rx), right = std::min(256.0f, c.cx + c.rx);
        EXPECT_NEAR(faces[0].x0, left, 6);
        EXPECT_NEAR(faces[0].x0 + faces[0].width, right, 6);
        EXPECT_NEAR(faces[0].y0, c.cy - c.ry, 6);
        EXPECT_NEAR(faces[0].height, 2 * c.ry, 6);
    }
}

// Keypoints 0 and 1 are eyes, 2 the nose, 3 the mouth, and 4 and 5 ears. A smaller y is higher in
// the picture.
TEST_F(StandInFaceDetector, KeypointsAreThoseOfAFaceLookingStraight) {
    Picture picture(256, 256, kGrey);
    picture.fillEllipse(110, 140, 60, 70, kSkin);
    const auto faces = detect(picture);
    ASSERT_EQ(faces.size(), 1u);
    const auto& k = faces[0].keypoints;
    // Eyes above the nose, nose above the mouth, ears outside the eyes, mirrored about the centre.
    EXPECT_LT(k[0][1], k[2][1]);
    EXPECT_LT(k[2][1], k[3][1]);
    EXPECT_LT(k[4][0], k[0][0]);
    EXPECT_GT(k[5][0], k[1][0]);
    const double centre = faces[0].x0 + faces[0].width / 2;
    // The eyes and the ears must be equidistant from the box centre, and the mouth must lie on it,
    // to within 1e-3 pixels.
    EXPECT_NEAR(centre - k[0][0], k[1][0] - centre, 1e-3);
    EXPECT_NEAR(centre - k[4][0], k[5][0] - centre, 1e-3);
    EXPECT_NEAR(k[3][0], centre, 1e-3);
}

TEST_F(StandInFaceDetector, NothingSkinColouredFindsNoFace) {
    // Uniform pictures in grey, white, blue, yellow and red, none of them skin-coloured.
    for (const Colour background : {kGrey, kWhite, Colour{0, 0, 255}, Colour{255, 200, 0}, Colour{200, 30, 30}}) {
        Picture picture(256, 256, background);
        EXPECT_TRUE(detect(picture).empty()) << background[0] << "," << background[1] << "," << background[2];
    }
}

TEST_F(StandInFaceDetector, TwoSeparateBlobsAreTwoFaces) {
    struct Case { float x1, y1, r1, x2, y2, r2; };
    // Each pair of circles is well apart, so suppression must keep both boxes.
    const Case cases[] = {{60, 128, 25, 190, 128, 25}, {60, 100, 40, 190, 150, 40}, {50, 60, 15, 180, 200, 30}};
    for (const Case& c : cases) {
        Picture picture(256, 256, kGrey);
        picture.fillEllipse(c.x1, c.y1, c.r1, c.r1, kSkin);
        picture.fillEllipse(c.x2, c.y2, c.r2, c.r2, kSkin);
        EXPECT_EQ(detect(picture).size(), 2u) << c.x1 << "," << c.y1 << " and " << c.x2 << "," << c.y2;
    }
}

}  // namespace
