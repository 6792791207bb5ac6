/*
 * Tests FaceValidation, which takes camera frames through runDetect and drops those arriving
 * inside a throttle window or while a request is in flight. It runs the rest on two worker threads
 * per instance: face detection on the whole frame and then on the crop under the mask, and
 * liveness on the crop. Replies are handled on the test's thread and reach the two callbacks the
 * fixture records into detections and liveness. Fake interpreters are scripted per request, and
 * held, released or failed to control timing. Tests check verdict names, messages, head-turn
 * percent, throttling, discarding of pending verdicts, and that the workers stop with their owner.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cmath>

#include "ekyc_sdk/ai_service/face_validation.h"
#include "ekyc_sdk/utils/face_validation_response_handler.h"
#include "fake_models.h"
#include "frames.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace ekyc::sdk {
namespace {

using ekyc::test::waitUntil;
using test::FakeFace;

// One detection callback, keeping only the number of detections and the image size rather than the
// objects themselves.
struct DetectionVerdict {
    std::size_t detections;
    QSize image;
    bool valid;
    QString name;
    QString message;
    double percent;
};

struct LivenessVerdict {
    bool valid;
    QString name;
    QString message;
};

// Only the size is set; the remaining FakeFace fields keep their defaults.
FakeFace faceOfSize(double w, double h) {
    FakeFace face;
    face.w = w;
    face.h = h;
    return face;
}

// Threads of this process named as the capture workers.
int inferenceThreads() {
    int count = 0;
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm("/proc/self/task/" + task + "/comm");
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "InferenceIsolat") ++count;
    }
    return count;
}

class FaceValidationTest : public testing::Test {
protected:
    // The liveness fake gets this many output classes. iOS is chosen so that portrait frames are
    // cropped as they come, and the iOS front camera gives the head-turn percent a positive sign.
    explicit FaceValidationTest(int livenessClasses = 5) : models(livenessClasses) {
        config.screenSize = {390, 844};
        config.maskView = {16, 210, 358, 228};
        config.cameraDescription = {"front", CameraLensDirection::front, 270};
        Platform::setCurrent(PlatformKind::ios);
    }
    ~FaceValidationTest() override { Platform::setCurrent(PlatformKind::other); }

    std::unique_ptr<FaceValidation> make() { return make(models); }
    // Both callbacks capture this and push into fixture vectors, so the returned validation must
    // be destroyed before the fixture, as every test's local unique_ptr is.
    std::unique_ptr<FaceValidation> make(test::FakeModels& from) {
        return std::make_unique<FaceValidation>(
            config,
            [this](const std::vector<Detection>& d, const UprightImage& image, bool valid, const QString& name,
                   const QString& message, double percent) {
                detections.push_back({d.size(), image.size(), valid, name, message, percent});
            },
            [this](bool valid, const QString& name, const QString& message) {
                liveness.push_back({valid, name, message});
            },
            from.factory());
    }

    std::unique_ptr<FaceValidation> makeReady() { return makeReady(models); }
    // isReady covers both the models and the workers: a frame offered before it holds has no
    // effect, as the test on early frames shows.
    std::unique_ptr<FaceValidation> makeReady(test::FakeModels& from) {
        auto validation = make(from);
        EXPECT_TRUE(waitUntil([&] { return validation->isReady(); }));
        return validation;
    }

    // Offers a frame once the last throttle window has closed.
    static void offer(FaceValidation& validation, const CameraImage& frame) {
        ASSERT_TRUE(waitUntil([&] { return !validation.throttler.isActive(); }));
        validation.runDetect(std::make_shared<const CameraImage>(frame));
    }

    // Already portrait, so no platform turns it; the crop under the mask is 543 x 346 (1280 / 844
    // scaling).
    static CameraImage portraitFrame() { return test::randomYuvFrame(720, 1280, 3, 2); }

    SdkConfig config;
    test::FakeModels models;
    std::vector<DetectionVerdict> detections;
    std::vector<LivenessVerdict> liveness;
};

// A single default face in both detector passes gives VALID detection and liveness verdicts. The
// detector runs twice and liveness once, all on the worker threads, and the log lines appear in
// the order checked below.
TEST_F(FaceValidationTest, OneFaceGivesBothVerdictsFromTheWorkers) {
    ekyc::test::ConsoleCapture console;
    auto validation = makeReady();
    models.detector->expectRequest({FakeFace{}}, {FakeFace{}});
    validation->runDetect(std::make_shared<const CameraImage>(portraitFrame()));  // a temporary: the worker has its own copy
    ASSERT_TRUE(waitUntil([&] { return !liveness.empty(); }));

    ASSERT_EQ(detections.size(), 1u);
    EXPECT_EQ(detections[0].detections, 1u);
    EXPECT_EQ(detections[0].image, QSize(543, 346));  // the crop under the mask of the 720 x 1280 frame
    EXPECT_TRUE(detections[0].valid);
    EXPECT_EQ(detections[0].name, "VALID");
    EXPECT_EQ(detections[0].message, "Valid Face");
    EXPECT_NEAR(detections[0].percent, 0.0, 1e-3);  // symmetric keypoints, up to float rounding
    ASSERT_EQ(liveness.size(), 1u);
    EXPECT_TRUE(liveness[0].valid);
    EXPECT_EQ(liveness[0].name, "VALID");
    EXPECT_EQ(liveness[0].message, QStringLiteral("Khuôn mặt hợp lệ"));

    EXPECT_EQ(models.detector->runs(), 2);  // the whole frame, then the crop
    EXPECT_EQ(models.faceLiveness->runs(), 1);
    for (const auto& name : models.detector->threadNames()) EXPECT_EQ(name, "InferenceIsolat");
    for (const auto& name : models.faceLiveness->threadNames()) EXPECT_EQ(name, "InferenceIsolat");

    // The first line whose text starts with the prefix, or -1. Comparisons with -1 would pass
    // wrongly, so each prefix is expected to appear.
    const QStringList& lines = console.lines();
    const auto at = [&](const QString& prefix) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(prefix)) return i;
        return -1;
    };
    // The output shape is [1, 5], matching the five liveness classes the fixture asks for by
    // default.
    EXPECT_EQ(lines.value(at("tensor output = ")), "tensor output = [1, 5]");
    EXPECT_LT(at("tensor output = "), at("preprocess time for recog: "));
    EXPECT_LT(at("preprocess time for recog: "), at("interpreter"));
    EXPECT_LT(at("interpreter"), at("Recog time: "));
    EXPECT_LT(at("Recog time: "), at("livess check small face = 0.3"));
    EXPECT_TRUE(console.contains("liveness smallFaceThreshold = 0.25"));
}

// A frame offered too early still opens a throttle window but never reaches a model or a callback.
// Once ready, the next frame is judged normally.
TEST_F(FaceValidationTest, FramesBeforeTheWorkersAndModelsAreReadyChangeNothing) {
    auto validation = make();
    models.detector->expectRequest({FakeFace{}}, {FakeFace{}});
    validation->runDetect(std::make_shared<const CameraImage>(portraitFrame()));  // no handshake, no model yet
    EXPECT_TRUE(validation->throttler.isActive());
    ASSERT_TRUE(waitUntil([&] { return validation->isReady(); }));
    EXPECT_EQ(models.detector->runs(), 0);
    EXPECT_TRUE(detections.empty());

    offer(*validation, portraitFrame());
    ASSERT_TRUE(waitUntil([&] { return !liveness.empty(); }));
    EXPECT_EQ(detections.size(), 1u);
}

// Emptying the factory entry makes creating the detection model fail. The instance then never
// becomes ready and swallows frames without any verdict.
TEST_F(FaceValidationTest, ModelThatCannotBeCreatedNeverSendsFrames) {
    ekyc::test::ConsoleCapture console;
    models.byAsset[kFaceDetectionModel].reset();
    auto validation = make();
    ASSERT_TRUE(waitUntil([&] { return console.contains("Error while creating interpreter: "); }));
    validation->runDetect(std::make_shared<const CameraImage>(portraitFrame()));
    // Lets queued replies be delivered before checking that none came.
    QCoreApplication::processEvents();
    EXPECT_TRUE(detections.empty());
    EXPECT_TRUE(liveness.empty());
    EXPECT_FALSE(validation->isReady());
}

// Side by side, apart enough for the suppression to keep them all, each large enough to pass as near.
std::vector<FakeFace> spread(int count) {
    std::vector<FakeFace> faces;
    for (int i = 0; i < count; ++i) {
        FakeFace face = faceOfSize(0.45, 0.6);
        face.cx = 0.25 + 0.5 * i;
        face.rawScore = 10.0f - i;
        faces.push_back(face);
    }
    return faces;
}

// full and inCrop are the face counts the detector reports for the whole frame and for the crop;
// the rest are the expected outcomes.
struct CountCase {
    const char* name;
    int full, inCrop;
    const char* detection;
    bool livenessRuns;
    const char* livenessVerdict;
};

// Lets gtest print a failing parameter by its name.
void PrintTo(const CountCase& c, std::ostream* out) { *out << c.name; }

class FaceCountTest : public FaceValidationTest, public testing::WithParamInterface<CountCase> {};

// In this table the detection verdict is TWO_FACE whenever the whole frame has two faces, and
// NO_FACE when the crop has none. Liveness runs only with exactly one face in the crop; otherwise
// its verdict names the crop's count without asking the model.
TEST_P(FaceCountTest, VerdictsFollowTheFaceCounts) {
    const CountCase& c = GetParam();
    auto validation = makeReady();
    models.detector->expectRequest(spread(c.full), spread(c.inCrop));
    validation->runDetect(std::make_shared<const CameraImage>(portraitFrame()));
    ASSERT_TRUE(waitUntil([&] { return !liveness.empty(); }));
    ASSERT_EQ(detections.size(), 1u);
    EXPECT_EQ(detections[0].name, c.detection);
    EXPECT_EQ(detections[0].valid, std::string(c.detection) == "VALID");
    if (std::string(c.detection) != "VALID") {
        // A verdict other than VALID always reports a percent of exactly 0.
        EXPECT_EQ(detections[0].percent, 0.0);
    }
    EXPECT_EQ(models.faceLiveness->runs(), c.livenessRuns ? 1 : 0);
    ASSERT_EQ(liveness.size(), 1u);
    EXPECT_EQ(liveness[0].name, c.livenessVerdict);
}

INSTANTIATE_TEST_SUITE_P(Counts, FaceCountTest,
                         testing::Values(CountCase{"two in frame, one in crop", 2, 1, "TWO_FACE", true, "VALID"},
                                         CountCase{"one in frame, none in crop", 1, 0, "NO_FACE", false, "NO_FACE"},
                                         CountCase{"two in frame and crop", 2, 2, "TWO_FACE", false, "TWO_FACE"},
                                         CountCase{"none", 0, 0, "NO_FACE", false, "NO_FACE"}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

struct LivenessCase {
    std::vector<float> scores;
    double w, h;
    const char* verdict;
};

void PrintTo(const LivenessCase& c, std::ostream* out) {
    *out << c.verdict << " from scores [";
    for (size_t i = 0; i < c.scores.size(); ++i) *out << (i ? ", " : "") << c.scores[i];
    *out << "] with a face of " << c.w << " x " << c.h;
}

class LivenessVerdictTest : public FaceValidationTest, public testing::WithParamInterface<LivenessCase> {
protected:
    // The fake liveness model gets as many classes as the case has scores. gtest makes GetParam
    // available already in the fixture constructor.
    LivenessVerdictTest() : FaceValidationTest(static_cast<int>(GetParam().scores.size())) {}
};

TEST_P(LivenessVerdictTest, ModelAnswerAndFaceSizeGiveTheVerdict) {
    const LivenessCase& c = GetParam();
    models.faceLiveness->answer(c.scores);
    auto validation = makeReady();
    const FakeFace face = faceOfSize(c.w, c.h);
    models.detector->expectRequest({face}, {face});
    validation->runDetect(std::make_shared<const CameraImage>(portraitFrame()));
    ASSERT_TRUE(waitUntil([&] { return !liveness.empty(); }));
    EXPECT_EQ(liveness[0].name, c.verdict);
    EXPECT_EQ(liveness[0].valid, std::string(c.verdict) == "VALID");
    // Finds the class whose name matches among values 0 to 15, falling back to INVALID.
    const auto value = [](const char* name) {
        for (int i = 0; i <= 15; ++i)
            if (FaceValidationClassExt::name(static_cast<FaceValidationClass>(i)) == name)
                return static_cast<FaceValidationClass>(i);
        return FaceValidationClass::INVALID;
    };
    EXPECT_EQ(liveness[0].message, FaceValidationClassExt::vnMessage(value(c.verdict)));
}

// Index 0 reads VALID, and 1 to 4 read HAND, MASK, SUNGLASSES and COVER. Indices 5 and 6 of wider
// models read NO_FACE, and ties take the first maximum. A face of area 0.2 is SMALL_FACE whatever
// the scores say, while exactly 0.25 still passes, so only areas below 0.25 count as small.
INSTANTIATE_TEST_SUITE_P(
    Answers, LivenessVerdictTest,
    testing::Values(LivenessCase{{0.1f, 0.9f, 0, 0, 0}, 0.6, 0.6, "HAND"},
                    LivenessCase{{0, 0, 0.9f, 0, 0}, 0.6, 0.6, "MASK"},
                    LivenessCase{{0, 0, 0, 0.9f, 0}, 0.6, 0.6, "SUNGLASSES"},
                    LivenessCase{{0, 0, 0, 0, 0.9f}, 0.6, 0.6, "COVER"},
                    LivenessCase{{0.5f, 0.5f, 0, 0, 0}, 0.6, 0.6, "VALID"},  // first maximum
                    LivenessCase{{0.1f, 0, 0, 0, 0, 0.9f}, 0.6, 0.6, "NO_FACE"},
                    LivenessCase{{0.1f, 0, 0, 0, 0, 0, 0.9f}, 0.6, 0.6, "NO_FACE"},
                    LivenessCase{{0.9f, 0, 0, 0, 0}, 0.4, 0.5, "SMALL_FACE"},  // area 0.2
                    LivenessCase{{0, 0.9f, 0, 0, 0}, 0.4, 0.5, "SMALL_FACE"},  // whatever the model said
                    LivenessCase{{0.9f, 0, 0, 0, 0}, 0.5, 0.5, "VALID"}));     // exactly 0.25

TEST_F(FaceValidationTest, DetectionReplyWhileLivenessIsPendingOnlyReportsDetection) {
    auto validation = makeReady();
    models.faceLiveness->hold();
    models.detector->expectRequest({FakeFace{}}, {faceOfSize(0.6, 0.6)});
    validation->runDetect(std::make_shared<const CameraImage>(portraitFrame()));
    ASSERT_TRUE(waitUntil([&] { return models.faceLiveness->runs() == 1 && detections.size() == 1; }));

    // A small face now: were it stored, the pending liveness reply would be judged SMALL_FACE.
    models.detector->expectRequest({faceOfSize(0.3, 0.3)}, {faceOfSize(0.3, 0.3)});
    offer(*validation, portraitFrame());
    ASSERT_TRUE(waitUntil([&] { return detections.size() == 2; }));
    EXPECT_TRUE(liveness.empty());

    models.faceLiveness->release();
    ASSERT_TRUE(waitUntil([&] { return liveness.size() == 1; }));
    EXPECT_EQ(liveness[0].name, "VALID");
    EXPECT_EQ(models.faceLiveness->runs(), 1);
}

// Frames offered before a discard give no verdict, whichever worker still holds them when it comes: the
// replies are dropped when they arrive, and the frames offered since are judged as usual.
TEST_F(FaceValidationTest, VerdictsOfFramesOfferedBeforeADiscardAreDropped) {
    struct Case {
        const char* name;
        bool holdDetection;  // else the liveness request is held
        std::size_t verdictsBefore;  // detection verdicts of the earlier frame given before the discard
    };
    const Case cases[] = {{"detection in flight", true, 0}, {"liveness in flight", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        detections.clear();
        liveness.clear();
        // Declared before the validation so these fakes outlive it; each case needs fresh fakes,
        // as one is left held or scripted.
        test::FakeModels own;
        auto validation = makeReady(own);
        test::FakeInterpreter* held = own.faceLiveness;
        if (c.holdDetection) held = own.detector;
        held->hold();
        // The earlier frame reads TWO_FACE (two in the frame) and SMALL_FACE (a small one in the crop);
        // every later one VALID twice.
        own.detector->expectRequest(spread(2), {faceOfSize(0.3, 0.3)});
        for (int later = 0; later < 10; ++later) own.detector->expectRequest({FakeFace{}}, {FakeFace{}});
        validation->runDetect(std::make_shared<const CameraImage>(portraitFrame()));
        // With detection held, no verdict of the earlier frame has come yet. With liveness held,
        // its detection verdict has already been delivered.
        ASSERT_TRUE(waitUntil([&] { return held->runs() == 1 && detections.size() == c.verdictsBefore; }));
        validation->discardPendingVerdicts();
        held->release();

        // A later frame gets through once the earlier reply has come and freed its worker.
        ASSERT_TRUE(waitUntil([&] {
            if (!validation->throttler.isActive())
                validation->runDetect(std::make_shared<const CameraImage>(portraitFrame()));
            return !liveness.empty() && liveness.back().name == "VALID";
        }));
        ASSERT_GT(detections.size(), c.verdictsBefore);
        // Any TWO_FACE here would be the earlier frame's verdict leaking through the discard.
        for (std::size_t i = c.verdictsBefore; i < detections.size(); ++i)
            EXPECT_EQ(detections[i].name.toStdString(), "VALID") << "verdict " << i << " is the earlier frame's";
        for (const LivenessVerdict& verdict : liveness)
            EXPECT_EQ(verdict.name.toStdString(), "VALID") << "the earlier frame's liveness verdict was reported";
    }
}

// A second frame inside the window is dropped without restarting the timer, so its remaining time
// can only have shrunk. The two detector runs are both passes of the first frame.
TEST_F(FaceValidationTest, FrameInsideTheWindowIsDroppedWithoutEffect) {
    auto validation = makeReady();
    models.detector->expectRequest({FakeFace{}}, {FakeFace{}});
    validation->runDetect(std::make_shared<const CameraImage>(portraitFrame()));
    const int remaining = validation->throttler.timer.remainingTime();
    validation->runDetect(std::make_shared<const CameraImage>(portraitFrame()));
    EXPECT_LE(validation->throttler.timer.remainingTime(), remaining);  // the window was not reopened
    ASSERT_TRUE(waitUntil([&] { return !liveness.empty(); }));
    ASSERT_TRUE(waitUntil([&] { return !validation->throttler.isActive(); }));
    EXPECT_EQ(models.detector->runs(), 2);
    EXPECT_EQ(detections.size(), 1u);
}

// The second frame comes after the window closed but while detection is held. It is dropped yet
// opens a new window, and the two detector runs both belong to the first frame.
TEST_F(FaceValidationTest, FrameFindingARequestInFlightIsDroppedButOpensAWindow) {
    auto validation = makeReady();
    models.detector->hold();
    models.detector->expectRequest({FakeFace{}}, {FakeFace{}});
    validation->runDetect(std::make_shared<const CameraImage>(portraitFrame()));
    ASSERT_TRUE(waitUntil([&] { return models.detector->runs() == 1; }));
    offer(*validation, portraitFrame());
    EXPECT_TRUE(validation->throttler.isActive());
    models.detector->release();
    ASSERT_TRUE(waitUntil([&] { return detections.size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !validation->throttler.isActive(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(models.detector->runs(), 2);
    EXPECT_EQ(detections.size(), 1u);
}

// A failed request still answers, so the next frame is checked.
TEST_F(FaceValidationTest, FailedDetectionRequestsClearTheInFlightFlag) {
    ekyc::test::ConsoleCapture console;
    auto validation = makeReady();
    CameraImage jpeg = portraitFrame();
    jpeg.format = ImageFormatGroup::jpeg;
    CameraImage truncated = portraitFrame();
    truncated.planes[2].bytes.resize(100);
    struct Case {
        const char* name;
        CameraImage frame;
        int failingRuns;
    };
    const Case cases[] = {{"unsupported format", jpeg, 0}, {"truncated plane", truncated, 0},
                          {"inference error", portraitFrame(), 1}};
    std::size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        models.detector->failNext(c.failingRuns);
        // Counts the failure lines already logged so the wait looks for exactly one more.
        const int failures = static_cast<int>(console.lines().filter("Face check request failed: ").size());
        offer(*validation, c.frame);
        ASSERT_TRUE(waitUntil(
            [&] { return console.lines().filter("Face check request failed: ").size() == failures + 1; }));
        EXPECT_EQ(detections.size(), expected);

        models.detector->expectRequest({FakeFace{}}, {FakeFace{}});
        offer(*validation, portraitFrame());
        ASSERT_TRUE(waitUntil([&] { return detections.size() == expected + 1; }));
        ++expected;
    }
}

// After a liveness failure the next frame runs liveness again (two runs in all). Index 0 is
// scripted as the top class, so this time the verdict is VALID.
TEST_F(FaceValidationTest, FailedLivenessRequestClearsItsFlag) {
    ekyc::test::ConsoleCapture console;
    auto validation = makeReady();
    models.faceLiveness->fail();
    models.detector->expectRequest({FakeFace{}}, {FakeFace{}});
    validation->runDetect(std::make_shared<const CameraImage>(portraitFrame()));
    ASSERT_TRUE(waitUntil([&] { return console.contains("Face check request failed: scripted inference failure"); }));
    EXPECT_TRUE(liveness.empty());

    models.faceLiveness->answer(0);
    models.detector->expectRequest({FakeFace{}}, {FakeFace{}});
    offer(*validation, portraitFrame());
    ASSERT_TRUE(waitUntil([&] { return liveness.size() == 1; }));
    EXPECT_EQ(liveness[0].name, "VALID");
    EXPECT_EQ(models.faceLiveness->runs(), 2);
}

// Each instance adds two named worker threads, and destroying it stops both. Null callbacks are
// accepted when no verdict is awaited.
TEST_F(FaceValidationTest, WorkersStopWithTheirFaceValidation) {
    const int before = inferenceThreads();
    {
        std::vector<std::unique_ptr<FaceValidation>> screens;
        for (int i = 0; i < 3; ++i) {
            test::FakeModels own;
            screens.push_back(std::make_unique<FaceValidation>(config, nullptr, nullptr, own.factory()));
            ASSERT_TRUE(waitUntil([&] { return screens.back()->isReady(); }));
        }
        EXPECT_EQ(inferenceThreads(), before + 6);
    }
    EXPECT_EQ(inferenceThreads(), before);
}

// Destruction waits for the worker's current run but drops its reply; processing events afterwards
// shows nothing was queued for the callbacks.
TEST_F(FaceValidationTest, GoingAwayWithARequestInFlightReportsNothing) {
    auto validation = makeReady();
    models.detector->expectRequest({FakeFace{}}, {FakeFace{}});
    validation->runDetect(std::make_shared<const CameraImage>(portraitFrame()));
    ASSERT_TRUE(waitUntil([&] { return models.detector->runs() >= 1; }));
    validation.reset();  // joins the worker after its run; its reply is never delivered
    QCoreApplication::processEvents();
    EXPECT_TRUE(detections.empty());
    EXPECT_TRUE(liveness.empty());
}

// On Android the back camera's 90 degrees turns the landscape frame upright before cropping (543 x
// 346). A front camera at 0 leaves it as it came (305 x 195), and the new camera takes effect from
// the next frame.
TEST_F(FaceValidationTest, AndroidFramesAreTurnedByTheCurrentCamera) {
    Platform::setCurrent(PlatformKind::android);
    config.cameraDescription = {"back", CameraLensDirection::back, 90};
    auto validation = makeReady();
    models.detector->expectRequest({}, {});
    validation->runDetect(std::make_shared<const CameraImage>(test::randomYuvFrame(1280, 720, 4, 2)));
    ASSERT_TRUE(waitUntil([&] { return detections.size() == 1; }));
    EXPECT_EQ(detections[0].image, QSize(543, 346));  // from the upright 720 x 1280 image

    validation->changeCamera({"front", CameraLensDirection::front, 0});
    models.detector->expectRequest({}, {});
    offer(*validation, test::randomYuvFrame(1280, 720, 4, 2));
    ASSERT_TRUE(waitUntil([&] { return detections.size() == 2; }));
    EXPECT_EQ(detections[1].image, QSize(305, 195));  // from the 1280 x 720 image as it came
}

// The triangles' areas of 0.03 and 0.015 stand in the same 1 : 2 proportion as computePercent(1,
// 2) in the sign test, which also gives 55.56.
TEST_F(FaceValidationTest, HeadTurnComesFromTheEarEyeMouthTriangles) {
    auto validation = makeReady();
    FakeFace face;
    // Right triangle (ear 4, eye 0, mouth 3) has area 0.03, the left one (ear 5, eye 1, mouth 3) 0.015.
    face.keypoints = {{0.4, 0.4}, {0.7, 0.4}, {0.5, 0.5}, {0.5, 0.7}, {0.2, 0.4}, {0.8, 0.4}};
    models.detector->expectRequest({face}, {face});
    validation->runDetect(std::make_shared<const CameraImage>(portraitFrame()));
    ASSERT_TRUE(waitUntil([&] { return detections.size() == 1; }));
    EXPECT_NEAR(detections[0].percent, 55.56, 0.05);
}

// A camera switch while a frame is in the worker: that frame's head turn keeps the sign of the camera that
// filmed it; the next frame's takes the new camera's.
TEST_F(FaceValidationTest, HeadTurnOfAFrameFollowsTheCameraThatFilmedIt) {
    auto validation = makeReady();
    FakeFace face;
    face.keypoints = {{0.4, 0.4}, {0.7, 0.4}, {0.5, 0.5}, {0.5, 0.7}, {0.2, 0.4}, {0.8, 0.4}};
    models.detector->expectRequest({face}, {face});
    validation->runDetect(std::make_shared<const CameraImage>(portraitFrame()));
    // Replies are handled on this thread, so none has been yet.
    validation->changeCamera({"back", CameraLensDirection::back, 90});
    ASSERT_TRUE(waitUntil([&] { return detections.size() == 1; }));
    EXPECT_NEAR(detections[0].percent, 55.56, 0.05) << "the front camera's sign on iOS";

    models.detector->expectRequest({face}, {face});
    offer(*validation, portraitFrame());
    ASSERT_TRUE(waitUntil([&] { return detections.size() == 2; }));
    EXPECT_NEAR(detections[1].percent, -55.56, 0.05) << "the back camera's sign";
}

// Each call takes three points as x, y pairs and gives half the absolute cross product. For (0,1),
// (1,0), (2,2) the edge vectors (1,-1) and (2,1) give 1 + 2 = 3, so the area is 1.5.
TEST(FaceValidationMath, TriangleAreas) {
    EXPECT_DOUBLE_EQ(FaceValidation::triangleArea(0, 0, 4, 0, 0, 3), 6);
    EXPECT_DOUBLE_EQ(FaceValidation::triangleArea(0, 1, 1, 0, 2, 2), 1.5);
}

TEST_F(FaceValidationTest, PercentSignFollowsPlatformAndLens) {
    struct Case {
        PlatformKind platform;
        CameraLensDirection lens;
        double sign;
    };
    const Case cases[] = {{PlatformKind::ios, CameraLensDirection::front, 1},
                          {PlatformKind::android, CameraLensDirection::front, -1},
                          {PlatformKind::ios, CameraLensDirection::back, -1},
                          {PlatformKind::android, CameraLensDirection::back, -1},
                          {PlatformKind::other, CameraLensDirection::front, 1}};
    // The validation is never waited on, since computePercent uses only the platform and the
    // config's lens at the moment of the call.
    FaceValidation validation(config, nullptr, nullptr, models.factory());
    // Equal areas give 0 and swapped areas flip the sign, with a 1 : 4 ratio at ±100 and 0 : 0
    // giving NaN. The sign is plus for the iOS front camera and for other platforms' front camera,
    // and minus otherwise.
    for (const Case& c : cases) {
        Platform::setCurrent(c.platform);
        config.cameraDescription.lensDirection = c.lens;
        SCOPED_TRACE(static_cast<int>(c.platform) * 10 + static_cast<int>(c.lens));
        EXPECT_EQ(validation.computePercent(1, 1), 0.0);
        EXPECT_NEAR(validation.computePercent(1, 2), c.sign * 55.56, 0.005);
        EXPECT_EQ(validation.computePercent(1, 4), c.sign * 100);
        EXPECT_EQ(validation.computePercent(4, 1), -c.sign * 100);
        EXPECT_TRUE(std::isnan(validation.computePercent(0, 0)));
    }
}

// The numbering is pinned as well: NO_FACE is 6, and the toString form is the same "Type.member"
// used for card classes.
TEST(FaceValidationClassTexts, NamesAndMessages) {
    using F = FaceValidationClass;
    EXPECT_EQ(FaceValidationClassExt::vnMessage(F::HAND), QStringLiteral("Đảm bảo khuôn mặt không bị che khuất "));
    EXPECT_EQ(FaceValidationClassExt::enMessage(F::COVER), QStringLiteral("Make sure your face is unobstructed"));
    EXPECT_EQ(FaceValidationClassExt::vnMessage(F::SMALL_FACE), QStringLiteral("Đưa mặt lại gần khung chụp"));
    EXPECT_EQ(FaceValidationClassExt::enMessage(F::NO_FACE_FRONT), QStringLiteral("Keep your face traight"));
    EXPECT_EQ(FaceValidationClassExt::enMessage(F::CLOSE_EYES), QStringLiteral("Invalid Face"));
    EXPECT_EQ(FaceValidationClassExt::name(F::INVALID), QStringLiteral("INVALID"));
    EXPECT_EQ(static_cast<int>(F::NO_FACE), 6);
    EXPECT_EQ(toString(F::TWO_FACE), QStringLiteral("FaceValidationClass.TWO_FACE"));
}

}  // namespace
}  // namespace ekyc::sdk
