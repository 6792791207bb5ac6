// The card and face checks end to end with the bundled stand-in models (tools/model_writer/README.md
// tells which picture gives which answer), through the real model runner and asset lookup.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPainter>
#include <QTransform>

#include "ekyc_sdk/ai_service/card_validation.h"
#include "ekyc_sdk/ai_service/face_validation.h"
#include "frames.h"
#include "platform/Assets.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace ekyc::sdk {
namespace {

using ekyc::test::waitUntil;

const QColor kSkin(224, 172, 140);
const QColor kYellow(250, 220, 10);
const QColor kGreen(20, 200, 40);

// The screen and mask match the first crop case, so on an upright 720 x 1280 scene the capture
// rectangle is (89, 318, 543, 346); the 90 matches the -90 turn in androidFrame.
SdkConfig cardScreen() {
    SdkConfig config;
    config.screenSize = {390, 844};
    config.maskView = {16, 210, 358, 228};
    config.cameraDescription = {"back", CameraLensDirection::back, 90};
    return config;
}

// An upright 720 x 1280 scene: grey, with whatever `paint` draws. The mask above covers (89, 318, 543, 346).
QImage scene(const std::function<void(QPainter&)>& paint) {
    QImage image(720, 1280, QImage::Format_RGBA8888);
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    paint(painter);
    return image;
}

// The frame an Android back camera mounted at 90 degrees delivers for an upright scene.
CameraImage androidFrame(const QImage& upright) {
    // The scene is turned a quarter counter-clockwise, so a clockwise 90-degree turn like
    // rotateBySensorOrientation's restores it; chroma is interleaved (pixel stride 2), with no row
    // padding.
    return test::yuvFrameOf(upright.transformed(QTransform().rotate(-90)), 2, 0);
}

bool standInsPresent() {
    // Only this one model file is checked; if it is absent, the tests are skipped rather than
    // failed.
    return QFileInfo::exists(Assets::path(QStringLiteral("models/face_detection_back.tflite")));
}

class StandInModelsTest : public testing::Test {
protected:
    void SetUp() override {
        if (!standInsPresent()) GTEST_SKIP() << "stand-in models missing under " << Assets::root().toStdString();
    }
    // Resetting to other after each test keeps one test's platform choice out of the next.
    void TearDown() override { Platform::setCurrent(PlatformKind::other); }
};

struct Taken {
    CardValidationClass cardClass;
    bool isValid;
    QImage image;
};

// Appends each takePicture call to a vector the test owns; that vector must outlive the
// CardValidation that holds the recorder.
class Recorder : public CardValidationCallBack {
public:
    explicit Recorder(std::vector<Taken>& taken) : taken_(taken) {}
    void takePicture(const QImage& image, CardValidationClass c, bool valid) override {
        taken_.push_back({c, valid, image});
    }

private:
    std::vector<Taken>& taken_;
};

TEST_F(StandInModelsTest, CardCheckOnAndroidAndIosFrames) {
    struct Case {
        QColor card;
        ValidationStep step;
        CardValidationClass expected;
        bool valid;
    };
    const Case cases[] = {
        {QColor(0, 0, 255), ValidationStep::CARDFRONT, CardValidationClass::valid_front_CCCD, true},
        {QColor(0, 0, 255), ValidationStep::CARDBACK, CardValidationClass::invalid_SIDE, false},
        {QColor(255, 0, 0), ValidationStep::CARDBACK, CardValidationClass::valid_PASSPORT, true},
        {QColor(255, 255, 255), ValidationStep::CARDFRONT, CardValidationClass::invalid_spotlight_CCCD_front, false},
    };
    SdkConfig config = cardScreen();
    std::vector<Taken> taken;
    CardValidation validation(config, std::make_unique<Recorder>(taken));
    // The cases run only once isModelLoaded turns true within waitUntil's limit.
    ASSERT_TRUE(waitUntil([&] { return validation.isModelLoaded(); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.expected).toStdString());
        // The step is changed on config after the validation is built, and the expected verdict
        // depends on it: the blue card is a valid front on CARDFRONT but an invalid side on
        // CARDBACK.
        config.validationStep = c.step;
        // The card fills the capture rectangle, a little inside it.
        const QImage upright = scene([&](QPainter& p) { p.fillRect(QRect(100, 328, 521, 326), c.card); });
        for (PlatformKind platform : {PlatformKind::android, PlatformKind::ios}) {
            Platform::setCurrent(platform);
            // Clearing before each call lets the size check show that this one detect made exactly
            // one takePicture call before returning.
            taken.clear();
            validation.detect(platform == PlatformKind::android ? androidFrame(upright) : test::bgraFrame(upright));
            ASSERT_EQ(taken.size(), 1u);
            EXPECT_EQ(taken[0].cardClass, c.expected);
            EXPECT_EQ(taken[0].isValid, c.valid);
            // 543 x 346 is the capture rectangle, so the picture passed back is the crop, not the
            // whole frame.
            EXPECT_EQ(taken[0].image.size(), QSize(543, 346));
        }
    }
}

struct FaceScene {
    const char* name;
    std::function<void(QPainter&)> paint;
    const char* detection;
    const char* liveness;
};

// Lets gtest print a parameter by its scene name.
void PrintTo(const FaceScene& s, std::ostream* out) { *out << s.name; }

class StandInFaceTest : public StandInModelsTest, public testing::WithParamInterface<FaceScene> {};

TEST_P(StandInFaceTest, FaceCheckVerdicts) {
    const FaceScene& s = GetParam();
    Platform::setCurrent(PlatformKind::android);
    SdkConfig config = cardScreen();
    // A front camera at 90 degrees; the frame is still built by androidFrame with the same quarter
    // turn.
    config.cameraDescription = {"front", CameraLensDirection::front, 90};
    std::vector<QString> detections, liveness;
    FaceValidation validation(
        config,
        [&](const std::vector<Detection>&, const UprightImage&, bool, const QString& name, const QString&, double) {
            detections.push_back(name);
        },
        [&](bool, const QString& name, const QString&) { liveness.push_back(name); });
    ASSERT_TRUE(waitUntil([&] { return validation.isReady(); }));
    validation.runDetect(std::make_shared<const CameraImage>(androidFrame(scene(s.paint))));
    // The test waits up to 20 seconds for the liveness verdict, then expects exactly one detection
    // verdict alongside it.
    ASSERT_TRUE(waitUntil([&] { return !liveness.empty(); }, std::chrono::seconds(20)));
    ASSERT_EQ(detections.size(), 1u);
    EXPECT_EQ(detections[0], s.detection);
    EXPECT_EQ(liveness[0], s.liveness);
}

// Face centred in the capture rectangle (centre 360, 491).
void bigFace(QPainter& p) {
    p.setBrush(kSkin);
    p.drawEllipse(QPoint(360, 491), 120, 150);
}

// Test names come from the scene names, which is why those use only letters and underscores.
INSTANTIATE_TEST_SUITE_P(
    Scenes, StandInFaceTest,
    testing::Values(FaceScene{"face", bigFace, "VALID", "VALID"},
                    FaceScene{"face_under_a_hand",
                              [](QPainter& p) {
                                  p.fillRect(QRect(89, 318, 543, 100), kYellow);  // 29 % of the rectangle
                                  p.setBrush(kSkin);
                                  p.drawEllipse(QPoint(360, 545), 150, 115);
                              },
                              "VALID", "HAND"},
                    FaceScene{"face_between_covers",
                              [](QPainter& p) {
                                  bigFace(p);
                                  // The green strips cover x 89 to 210 and 511 to 632 at the
                                  // rectangle's edges, while the face spans x 240 to 480, so the
                                  // face itself stays uncovered.
                                  p.fillRect(QRect(89, 318, 121, 346), kGreen);
                                  p.fillRect(QRect(511, 318, 121, 346), kGreen);
                              },
                              "VALID", "COVER"},
                    FaceScene{"small_face",
                              [](QPainter& p) {
                                  p.setBrush(kSkin);
                                  // Half the radii of bigFace.
                                  p.drawEllipse(QPoint(360, 491), 60, 70);
                              },
                              "VALID", "SMALL_FACE"},
                    FaceScene{"second_face_outside_the_rectangle",
                              [](QPainter& p) {
                                  bigFace(p);
                                  p.setBrush(kSkin);
                                  // Centred at y 1050, below the rectangle's bottom at 318 + 346 =
                                  // 664.
                                  p.drawEllipse(QPoint(360, 1050), 100, 110);
                              },
                              "TWO_FACE", "VALID"},
                    FaceScene{"nobody", [](QPainter&) {}, "NO_FACE", "NO_FACE"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ekyc::sdk
