// The frame path of the card check and of the two face-check workers against the straightforward pipeline
// (reference_conversion.h: the whole frame converted, turned, then cropped): every crop, full image, model
// input and detection must be bit-identical, so the verdicts are too, and broken frames must fail with the
// same errors.
#include <gtest/gtest.h>

#include <QColor>
#include <cmath>
#include <functional>
#include <random>

#include "ekyc_sdk/ai_service/card_validation.h"
#include "ekyc_sdk/ai_service/detect_isolate.h"
#include "ekyc_sdk/ai_service/face_liveness_isolate.h"
#include "ekyc_sdk/utils/inage_utils.h"
#include "fake_models.h"
#include "frames.h"
#include "platform/Platform.h"
#include "reference_conversion.h"
#include "support/TestSupport.h"

namespace ekyc::sdk {
namespace {

// Model inputs of odd sizes, so resizing both shrinks and enlarges.
const std::vector<int> kCardInput = {1, 30, 34, 3};
const std::vector<int> kDetectorInput = {1, 64, 56, 3};
const std::vector<int> kLivenessInput = {1, 40, 36, 3};

// Android's interleaved chroma planes stop right after the last sample they hold.
CameraImage androidFrame(int width, int height, unsigned seed, int padding) {
    CameraImage frame = test::randomYuvFrame(width, height, seed, 2, padding);
    for (int p = 1; p <= 2; ++p) {
        Plane& plane = frame.planes[p];
        // The chroma plane ends one byte past its last sample; for 101 x 57 with padding 3 a row
        // takes 51 * 2 + 3 = 105 bytes, so the end is 28 * 105 + 50 * 2 + 1 = 3041 instead of 105
        // * 29 = 3045.
        const std::size_t end =
            static_cast<std::size_t>((height + 1) / 2 - 1) * plane.bytesPerRow + ((width + 1) / 2 - 1) * 2 + 1;
        plane.bytes.resize(end);
    }
    return frame;
}

CameraImage bgraFrame(int width, int height, unsigned seed, int padding) {
    QImage picture(width, height, QImage::Format_RGBA8888);
    std::mt19937 rng(seed);
    // Every byte, alpha included, is random, so no channel has a constant value that could hide a
    // swapped or dropped byte.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 4; ++x) picture.scanLine(y)[x] = static_cast<std::uint8_t>(rng());
    return test::bgraFrame(picture, padding);
}

struct FrameCase {
    const char* name;
    CameraImage frame;
};

// Both formats, odd sizes, padded rows and every chroma pixel stride the cameras use (and one they do not).
std::vector<FrameCase> frames() {
    // Each case has its own seed; the last two arguments are the chroma pixel stride and the row
    // padding in bytes.
    return {
        {"I420 64x48", test::randomYuvFrame(64, 48, 1, 1, 0)},
        {"I420 37x23, padded rows", test::randomYuvFrame(37, 23, 2, 1, 5)},
        {"Android 101x57, padded rows", androidFrame(101, 57, 3, 3)},
        {"Android 320x240", androidFrame(320, 240, 4, 0)},
        {"Android 1101x621, crops wider than a tile", androidFrame(1101, 621, 10, 6)},
        {"Android 2x3", androidFrame(2, 3, 5, 0)},
        {"chroma pixel stride 3, 33x65", test::randomYuvFrame(33, 65, 6, 3, 2)},
        {"BGRA 45x31, padded rows", bgraFrame(45, 31, 7, 12)},
        {"BGRA 96x64", bgraFrame(96, 64, 8, 0)},
        {"I420 1x1, smaller than any capture rectangle", test::randomYuvFrame(1, 1, 9, 1, 0)},
    };
}

struct Screen {
    const char* name;
    QSizeF size;
    MaskView mask;
};

// The last two masks lie partly outside the screen, so the reference crop decides whether such a
// rectangle gives a crop or an error, and both tested paths must agree with it.
const Screen kScreens[] = {
    {"card screen", {390, 844}, {16, 210, 358, 228}},
    {"wide screen", {400, 600}, {16, 210, 368, 228}},
    {"mask past the right and bottom", {390, 844}, {300, 700, 358, 228}},
    {"mask before the left and top", {400, 600}, {-100, -200, 100, 100}},
};

// Every sensor orientation, turns written past a full circle or backwards, and an angle that is not a
// right one.
const int kDegrees[] = {0, 90, 180, 270, -90, 450, 45};

void expectSameImage(const QImage& actual, const QImage& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    ASSERT_EQ(actual.format(), expected.format()) << what;
    // Size and format are asserted first, so every row has the same length and any one-step
    // difference in a byte fails; the asserts return only from this helper, which is why the test
    // body checks HasFatalFailure.
    for (int y = 0; y < expected.height(); ++y)
        ASSERT_EQ(std::memcmp(actual.constScanLine(y), expected.constScanLine(y),
                              static_cast<std::size_t>(expected.bytesPerLine())),
                  0)
            << what << ": row " << y;
}

bool sameDetections(const std::vector<Detection>& a, const std::vector<Detection>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Exact float comparisons with no tolerance, since both sides must come from identical
        // model inputs.
        if (a[i].score != b[i].score || a[i].xMin != b[i].xMin || a[i].yMin != b[i].yMin ||
            a[i].width != b[i].width || a[i].height != b[i].height)
            return false;
        // The landmark count is taken from `a`.
        for (std::size_t k = 0; k < a[i].landmarks.size(); ++k)
            if (a[i].landmarks[k].x != b[i].landmarks[k].x || a[i].landmarks[k].y != b[i].landmarks[k].y) return false;
    }
    return true;
}

// Two faces placed by the input's pixels, so any difference in the input moves them.
void facesFromInput(std::span<const float> input, std::vector<std::span<float>>& outputs) {
    double sum = 0;
    // Weights 1 to 7 by index make the sum depend on where each value sits, not only on the total;
    // only the fractional part `f`, in [0, 1), is used.
    for (std::size_t i = 0; i < input.size(); ++i) sum += input[i] * static_cast<double>(i % 7 + 1);
    const double f = sum - std::floor(sum);
    test::FakeFace a, b;
    // For f = 0.5 the faces sit at cx 0.35 and 0.7, so they never share an anchor column.
    a.cx = 0.2 + 0.3 * f;
    b.cx = 0.6 + 0.2 * f;
    // Different raw scores keep the two faces apart in suppression, as the FakeFace comment warns.
    b.rawScore = 8;
    test::writeFaces({a, b}, outputs[0], outputs[1]);
}

class FramePipelineTest : public testing::Test {
protected:
    FramePipelineTest() {
        // Replacing the entry destroys the card fake the FakeModels constructor made, so the plain
        // pointer must be taken again from the new one.
        models.byAsset[kCardLivenessModel] = std::make_unique<test::FakeClassifier>(26, kCardInput);
        models.card = static_cast<test::FakeClassifier*>(models.byAsset[kCardLivenessModel].get());
        models.card->keepInputs();
        // Both detectors share this behaviour, so equal inputs give equal detections; only
        // `detector` records its inputs, so reference runs never show up among the worker's
        // inputs.
        detector.setBehaviour(facesFromInput);
        detector.keepInputs();
        referenceDetector.setBehaviour(facesFromInput);
        liveness.keepInputs();
    }
    // Tests switch the current platform to Android or iOS; this resets it so later tests do not
    // inherit it.
    ~FramePipelineTest() override { Platform::setCurrent(PlatformKind::other); }

    std::unique_ptr<CardValidation> makeCardValidation() {
        // The factory moves each fake out of `byAsset`, so this can run once per test; a second
        // call would find the card entry empty and get a ModelError.
        auto validation = std::make_unique<CardValidation>(config, std::make_unique<Recorder>(taken), models.factory());
        EXPECT_TRUE(ekyc::test::waitUntil([&] { return validation->isModelLoaded(); }));
        return validation;
    }

    IsolateData request(const CameraImage& frame) {
        const tflr::Interpreter* interpreter = &detector;
        // The worker gets the fixture's `detector` as an address stored in an integer, and a
        // shared const copy of the frame; the current `config` goes along with every request.
        return IsolateData{std::make_shared<const CameraImage>(frame), reinterpret_cast<std::uintptr_t>(interpreter),
                           SendPort(), config};
    }

    // The liveness worker's request on a detection reply's crop, handled here.
    void classify(const UprightImage& crop) {
        const tflr::Interpreter* interpreter = &liveness;
        Detection face;
        face.landmarks.resize(6);
        // Only the model input is checked here, so one default face with six landmarks, the
        // keypoint count the fake detector writes, is enough.
        FaceLivenessIsolateData request{crop, reinterpret_cast<std::uintptr_t>(interpreter), SendPort(), {face}};
        livenessWorker.handleRequest(request);
    }

    struct Recorder : CardValidationCallBack {
        explicit Recorder(std::vector<QImage>& taken) : taken(taken) {}
        // The class and flag are ignored; every picture lands in the fixture's `taken`, which
        // outlives the recorder.
        void takePicture(const QImage& image, CardValidationClass, bool) override { taken.push_back(image); }
        std::vector<QImage>& taken;
    };

    SdkConfig config;
    test::FakeModels models;
    test::FakeDetector detector{kDetectorInput};
    test::FakeDetector referenceDetector{kDetectorInput};
    test::FakeClassifier liveness{6, kLivenessInput};
    // Handling requests directly keeps the liveness model's runs on this thread, so its recorded
    // inputs are in call order.
    FaceLivenessIsolate livenessWorker;  // not started: its requests are handled on the test's thread
    std::vector<QImage> taken;
};

// One card check and one detection worker see every case in turn, so the frame size, format and turn
// change between calls; half of the images they hand out are held to the end and must stay untouched.
TEST_F(FramePipelineTest, CropsFullImagesModelInputsAndDetectionsMatchTheStraightforwardPipeline) {
    auto cardValidation = makeCardValidation();
    FaceDetectionWork detection;
    struct Held {
        QImage image;
        // Either `image` or `lazy` is filled; a null `lazy` means the plain image is checked.
        UprightImage lazy;  // or an image converted when asked
        QImage expected;
        std::string what;
    };
    std::vector<Held> held;
    int cases = 0;

    for (const FrameCase& f : frames()) {
        for (bool android : {true, false}) {
            for (int degrees : kDegrees) {
                // iOS runs once per frame and screen with orientation 90, and the reference is
                // built unturned for it.
                if (!android && degrees != 90) continue;  // iOS never turns
                Platform::setCurrent(android ? PlatformKind::android : PlatformKind::ios);
                config.cameraDescription.sensorOrientation = degrees;
                const QImage upright = reference::upright(f.frame, android ? degrees : 0);
                for (const Screen& screen : kScreens) {
                    const std::string what = std::string(f.name) + (android ? ", Android " : ", iOS ") +
                                             std::to_string(degrees) + " degrees, " + screen.name;
                    SCOPED_TRACE(what);
                    config.screenSize = screen.size;
                    config.maskView = screen.mask;
                    // Odd cases hold the card crop, even cases the two detection images, so both
                    // kinds are held across many later frames.
                    ++cases;
                    std::optional<QImage> expectedCrop;
                    try {
                        expectedCrop = reference::crop(upright, config);
                    } catch (const std::runtime_error&) {
                    }

                    // The card check.
                    taken.clear();
                    if (!expectedCrop) {
                        EXPECT_THROW(cardValidation->detect(f.frame), ImageConversionError);
                        EXPECT_TRUE(taken.empty());
                    } else {
                        cardValidation->detect(f.frame);
                        ASSERT_EQ(taken.size(), 1u);
                        expectSameImage(taken[0], *expectedCrop, "card crop");
                        // Taking the inputs empties the record, so each case sees only its own
                        // card run.
                        const auto inputs = models.card->takeInputs();
                        ASSERT_EQ(inputs.size(), 1u);
                        EXPECT_EQ(inputs[0], reference::modelInput(*expectedCrop, kCardInput[1], kCardInput[2], 0, 1));
                        if (cases % 2) held.push_back({taken[0], {}, *expectedCrop, what + ", card crop"});
                    }

                    // One detection request.
                    IsolateData detectionRequest = request(f.frame);
                    if (!expectedCrop) {
                        EXPECT_THROW(detection.run(detectionRequest), ImageConversionError);
                        // Drops whatever the failed request recorded, so the next case starts from
                        // an empty record.
                        detector.takeInputs();
                    } else {
                        const DetectionReply reply = detection.run(detectionRequest);
                        EXPECT_EQ(reply.fullImage.size(), upright.size());
                        expectSameImage(reply.fullImage.toImage(), upright, "full image");
                        EXPECT_EQ(reply.cropImage.size(), expectedCrop->size());
                        expectSameImage(reply.cropImage.toImage(), *expectedCrop, "detection crop");
                        const auto inputs = detector.takeInputs();
                        // The worker runs the detector twice per request, full image first, then
                        // the crop.
                        ASSERT_EQ(inputs.size(), 2u);
                        EXPECT_EQ(inputs[0], reference::modelInput(upright, kDetectorInput[1], kDetectorInput[2], 127.5f, 127.5f));
                        EXPECT_EQ(inputs[1], reference::modelInput(*expectedCrop, kDetectorInput[1], kDetectorInput[2], 127.5f, 127.5f));
                        // The reference detector runs the library's Detector on the reference
                        // images, so the reply's detections must match what the straightforward
                        // pipeline would produce.
                        Detector referenceRun{tflr::InterpreterRef(&referenceDetector)};
                        EXPECT_TRUE(sameDetections(reply.fullDetections, *referenceRun.predict(upright)));
                        EXPECT_TRUE(sameDetections(reply.cropDetections, *referenceRun.predict(*expectedCrop)));
                        // The reply's crop goes to the liveness worker as it is, possibly still
                        // unconverted, and its model input must equal the one made from the
                        // reference crop.
                        classify(reply.cropImage);
                        const auto livenessInputs = liveness.takeInputs();
                        ASSERT_EQ(livenessInputs.size(), 1u);
                        EXPECT_EQ(livenessInputs[0],
                                  reference::modelInput(*expectedCrop, kLivenessInput[1], kLivenessInput[2], 0, 1));
                        if (cases % 2 == 0) {
                            held.push_back({{}, reply.fullImage, upright, what + ", full image"});
                            held.push_back({{}, reply.cropImage, *expectedCrop, what + ", detection crop"});
                        }
                    }
                    // Stops the whole test after a failed ASSERT in a helper, so one broken case
                    // does not flood the output.
                    if (HasFatalFailure()) return;
                }
            }
        }
    }
    // Held images have outlived frames of other sizes, formats and turns through the same card
    // check and worker; lazy ones are converted only now.
    for (const Held& h : held) {
        SCOPED_TRACE(h.what + ", held to the end");
        expectSameImage(h.lazy.isNull() ? h.image : h.lazy.toImage(), h.expected, "held image");
    }
}

// Frames that do not hold what they claim fail the same way on every path, before a pixel is read.
TEST_F(FramePipelineTest, BrokenFramesFailWithTheConversionErrors) {
    struct Case {
        const char* name;
        std::function<void(CameraImage&)> breakIt;
        const char* error;
    };
    // A 64 x 32 Android frame: luma rows of 64 bytes, chroma rows of 64 bytes holding 32 samples.
    const Case cases[] = {
        {"zero width", [](CameraImage& f) { f.width = 0; }, "frame size 0x32"},
        {"zero height", [](CameraImage& f) { f.height = 0; }, "frame size 64x0"},
        {"two planes", [](CameraImage& f) { f.planes.pop_back(); }, "a YUV 4:2:0 frame needs 3 planes, got 2"},
        {"luma plane one byte short", [](CameraImage& f) { f.planes[0].bytes.pop_back(); },
         "plane 0 holds 2047 bytes, the frame needs 2048"},
        {"u plane short", [](CameraImage& f) { f.planes[1].bytes.resize(1000); },
         "plane 1 holds 1000 bytes, the frame needs 1023"},
        {"v plane empty", [](CameraImage& f) { f.planes[2].bytes.clear(); }, "plane 2 holds 0 bytes, the frame needs 1023"},
        {"taller than the planes", [](CameraImage& f) { f.height = 34; }, "plane 0 holds 2048 bytes, the frame needs 2176"},
        {"luma stride past the plane", [](CameraImage& f) { f.planes[0].bytesPerRow = 72; },
         "plane 0 holds 2048 bytes, the frame needs 2296"},
        {"luma stride below the width", [](CameraImage& f) { f.planes[0].bytesPerRow = 63; },
         "plane 0 rows are shorter than the frame width"},
        {"negative chroma stride", [](CameraImage& f) { f.planes[2].bytesPerRow = -64; },
         "chroma bytes per row must be positive"},
        {"zero chroma pixel stride", [](CameraImage& f) { f.planes[1].bytesPerPixel = 0; },
         "chroma bytes per pixel must be positive"},
        {"no chroma pixel stride", [](CameraImage& f) { f.planes[1].bytesPerPixel.reset(); },
         "plane 1 has no bytes per pixel"},
        {"huge size", [](CameraImage& f) { f.width = f.height = 1 << 30; }, "plane 0 rows are shorter than the frame width"},
    };
    Platform::setCurrent(PlatformKind::android);
    config.screenSize = {390, 844};
    config.maskView = {16, 210, 358, 228};
    config.cameraDescription.sensorOrientation = 90;
    auto cardValidation = makeCardValidation();
    FaceDetectionWork detection;
    auto runDetection = [&](const CameraImage& frame) {
        IsolateData detectionRequest = request(frame);
        detection.run(detectionRequest);
    };
    // Any exception other than ImageConversionError escapes and fails the test, and a call that
    // returns normally is reported as a failure.
    auto expectError = [](const std::function<void()>& call, const char* error) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const ImageConversionError& e) {
            EXPECT_STREQ(e.what(), error);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraImage frame = androidFrame(64, 32, 11, 0);
        // androidFrame trims chroma to 1023 bytes; padding to the full 16 rows of 64 means any
        // shortened plane falls below the needed 1023.
        frame.planes[1].bytes.resize(1024);  // whole chroma rows, so a shortened plane is short
        frame.planes[2].bytes.resize(1024);
        c.breakIt(frame);
        // The same message is expected from the converter and from both paths that use it.
        expectError([&] { ImageUtils::convertCameraImage(frame); }, c.error);
        expectError([&] { cardValidation->detect(frame); }, c.error);
        expectError([&] { runDetection(frame); }, c.error);
    }
    // No picture taken and no detector input recorded shows that every broken frame was rejected
    // before any model ran.
    EXPECT_TRUE(taken.empty());
    EXPECT_TRUE(detector.takeInputs().empty());

    // A 16 x 8 BGRA frame holds 8 * 64 = 512 bytes, and a 60-byte stride is below 16 * 4.
    const Case bgraCases[] = {
        {"bgra plane one byte short", [](CameraImage& f) { f.planes[0].bytes.pop_back(); },
         "plane 0 holds 511 bytes, the frame needs 512"},
        {"bgra without plane width", [](CameraImage& f) { f.planes[0].width.reset(); },
         "plane 0 of a BGRA frame has no width or height"},
        {"bgra zero plane height", [](CameraImage& f) { f.planes[0].height = 0; }, "plane size 16x0"},
        {"bgra row stride below 4 bytes a pixel", [](CameraImage& f) { f.planes[0].bytesPerRow = 60; },
         "plane 0 rows are shorter than 4 bytes per pixel"},
        {"bgra without planes", [](CameraImage& f) { f.planes.clear(); }, "a BGRA frame needs a plane"},
    };
    for (const Case& c : bgraCases) {
        SCOPED_TRACE(c.name);
        CameraImage frame = bgraFrame(16, 8, 12, 0);
        c.breakIt(frame);
        expectError([&] { ImageUtils::convertCameraImage(frame); }, c.error);
        expectError([&] { cardValidation->detect(frame); }, c.error);
        expectError([&] { runDetection(frame); }, c.error);
    }

    CameraImage jpeg = androidFrame(64, 32, 13, 0);
    jpeg.format = ImageFormatGroup::jpeg;
    // The card check rejects the format with its own error type, while the detection worker
    // reports it as a conversion error.
    EXPECT_THROW(cardValidation->detect(jpeg), CardValidationError);
    expectError([&] { runDetection(jpeg); }, "unsupported camera image format");
}

}  // namespace
}  // namespace ekyc::sdk
