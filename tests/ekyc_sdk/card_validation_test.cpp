/*
 * Tests the card classifier wrapper by building a CardValidation from the fixture's config and a
 * fake model factory, and recording every takePicture callback into a vector the fixture owns.
 * Each test waits for the model to finish loading, since the constructor does not block on it. It
 * then feeds a QImage through detectImage or a synthetic YUV frame through detect. Finally it
 * checks either the recorded class, validity and image, or that an exception is thrown while
 * nothing is recorded. The validation reads the fixture's config as it changes, so cases can
 * switch the step or camera between calls.
 */
#include <gtest/gtest.h>

#include <QColor>

#include "ekyc_sdk/ai_service/card_validation.h"
#include "ekyc_sdk/utils/inage_utils.h"
#include "fake_models.h"
#include "frames.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace ekyc::sdk {
namespace {

// One recorded callback: the image handed over, the class reported after the side rule, and the
// validity flag.
struct Taken {
    QImage image;
    CardValidationClass cardClass;
    bool isValid;
};

// Appends every callback to a vector it does not own, so that vector must outlive the validation
// holding this callback.
class RecordingCallBack : public CardValidationCallBack {
public:
    explicit RecordingCallBack(std::vector<Taken>& taken) : taken_(taken) {}
    void takePicture(const QImage& image, CardValidationClass cardClass, bool isValid) override {
        taken_.push_back({image, cardClass, isValid});
    }

private:
    std::vector<Taken>& taken_;
};

class CardValidationTest : public testing::Test {
protected:
    // The expected crop sizes further down match this mask scaled by image height over screen
    // height. For example, 1280 / 844 ≈ 1.517 turns 358 x 228 into 543 x 346, starting at row 210
    // × 1.517 ≈ 318.
    CardValidationTest() {
        config.screenSize = {390, 844};
        config.maskView = {16, 210, 358, 228};
        config.cameraDescription = {"back", CameraLensDirection::back, 90};
    }
    // Tests set the process-wide current platform, so it is put back here to keep later tests
    // unaffected.
    ~CardValidationTest() override { Platform::setCurrent(PlatformKind::other); }

    // Uses EXPECT rather than ASSERT because gtest's fatal assertions cannot be used in a function
    // returning a value.
    std::unique_ptr<CardValidation> makeLoaded() {
        auto validation =
            std::make_unique<CardValidation>(config, std::make_unique<RecordingCallBack>(taken), models.factory());
        EXPECT_TRUE(ekyc::test::waitUntil([&] { return validation->isModelLoaded(); }));
        return validation;
    }

    SdkConfig config;
    test::FakeModels models;
    std::vector<Taken> taken;
    // detectImage hands this image back unchanged (checked at the end of SideRule), so its pixel
    // contents never matter.
    QImage card = QImage(200, 120, QImage::Format_RGBA8888);
};

// For the front step a back class becomes invalid_SIDE, and the reverse for the back step.
// Passport is valid at either step, and invalid classes pass through unchanged whatever the step.
TEST_F(CardValidationTest, SideRule) {
    using C = CardValidationClass;
    struct Case {
        ValidationStep step;
        C picked;
        C reported;
        bool valid;
    };
    const Case cases[] = {
        {ValidationStep::CARDFRONT, C::valid_back_CMND, C::invalid_SIDE, false},
        {ValidationStep::CARDBACK, C::valid_front_chip, C::invalid_SIDE, false},
        {ValidationStep::CARDFRONT, C::valid_PASSPORT, C::valid_PASSPORT, true},
        {ValidationStep::CARDBACK, C::valid_PASSPORT, C::valid_PASSPORT, true},
        {ValidationStep::CARDFRONT, C::invalid_spotlight_CCCD_front, C::invalid_spotlight_CCCD_front, false},
        {ValidationStep::CARDBACK, C::invalid_background, C::invalid_background, false},
        {ValidationStep::CARDFRONT, C::valid_front_CCCD, C::valid_front_CCCD, true},
        {ValidationStep::CARDFRONT, C::valid_front_CMND, C::valid_front_CMND, true},
        {ValidationStep::CARDFRONT, C::valid_front_chip, C::valid_front_chip, true},
        {ValidationStep::CARDBACK, C::valid_back_CCCD, C::valid_back_CCCD, true},
        {ValidationStep::CARDBACK, C::valid_back_CMND, C::valid_back_CMND, true},
        {ValidationStep::CARDBACK, C::valid_back_chip, C::valid_back_chip, true},
        {ValidationStep::CARDBACK, C::valid_front_CCCD, C::invalid_SIDE, false},
        {ValidationStep::CARDFRONT, C::valid_back_chip, C::invalid_SIDE, false},
    };
    auto validation = makeLoaded();
    // One validation serves every case; each case changes config.validationStep and relies on the
    // validation seeing the new step at its next call.
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.picked).toStdString() + " for " + toString(c.step).toStdString());
        config.validationStep = c.step;
        // The fake gives this class index the top score.
        models.card->answer(static_cast<int>(c.picked));
        // Cleared so each case checks exactly one callback of its own.
        taken.clear();
        validation->detectImage(card);
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].cardClass, c.reported);
        EXPECT_EQ(taken[0].isValid, c.valid);
        EXPECT_EQ(taken[0].image, card);
    }
}

// Indices 1 and 3 tie at 0.9; the reported class is the one at index 1, so the first maximum wins.
TEST_F(CardValidationTest, FirstOfEqualMaximaWins) {
    auto validation = makeLoaded();
    std::vector<float> scores(26, 0.1f);
    scores[1] = scores[3] = 0.9f;
    models.card->answer(scores);
    validation->detectImage(card);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].cardClass, CardValidationClass::valid_front_CCCD);
}

// A call before loading throws and logs but leaves nothing behind: once loaded, the same object
// answers the next frame normally.
TEST_F(CardValidationTest, ShutterBeforeTheModelLoadsRaisesWithoutCallback) {
    ekyc::test::ConsoleCapture console;
    CardValidation validation(config, std::make_unique<RecordingCallBack>(taken), models.factory());
    EXPECT_THROW(validation.detect(test::randomYuvFrame(1280, 720, 1, 2)), CardValidationError);
    EXPECT_TRUE(console.contains("Interpreter not initialized"));
    EXPECT_TRUE(taken.empty());
    ASSERT_TRUE(ekyc::test::waitUntil([&] { return validation.isModelLoaded(); }));
    validation.detect(test::randomYuvFrame(1280, 720, 1, 2));
    EXPECT_EQ(taken.size(), 1u);
}

// The factory throws, and the error text is appended to the log line. From then on every
// detectImage throws CardValidationError instead of retrying the load.
TEST_F(CardValidationTest, ModelThatCannotBeCreatedIsReportedAndEveryShutterFails) {
    ekyc::test::ConsoleCapture console;
    CardValidation validation(config, std::make_unique<RecordingCallBack>(taken),
                              [](const std::string&) -> std::unique_ptr<tflr::Interpreter> {
                                  throw tflr::ModelError("truncated model file");
                              });
    // Creation runs in the background, so the test waits for the log line instead of checking at
    // once.
    ASSERT_TRUE(ekyc::test::waitUntil([&] { return console.contains("Error while creating interpreter: "); }));
    EXPECT_TRUE(console.contains("Error while creating interpreter: truncated model file"));
    EXPECT_THROW(validation.detectImage(card), CardValidationError);
    EXPECT_TRUE(taken.empty());
}

// Three failures, each raising without a callback: a JPEG frame is rejected as unsupported, a luma
// plane cut to 1000 bytes fails conversion, and a model failure arrives as the model's own
// exception type.
TEST_F(CardValidationTest, BadFramesAndUnfitModelsRaiseWithoutCallback) {
    auto validation = makeLoaded();
    CameraImage jpeg = test::randomYuvFrame(64, 64, 1);
    jpeg.format = ImageFormatGroup::jpeg;
    EXPECT_THROW(validation->detect(jpeg), CardValidationError);
    CameraImage truncated = test::randomYuvFrame(1280, 720, 1, 2);
    truncated.planes[0].bytes.resize(1000);
    EXPECT_THROW(validation->detect(truncated), ImageConversionError);
    models.card->fail();
    EXPECT_THROW(validation->detectImage(card), tflr::ModelError);
    EXPECT_TRUE(taken.empty());
}

// The model should give 26 scores (indices 0 to 25; invalid_SIDE at 26 is added by the side rule).
// Even with index 26 scripted as the top score, an output of 27 values is refused rather than
// mapped.
TEST_F(CardValidationTest, WrongNumberOfScoresIsAnError) {
    auto bigger = std::make_unique<test::FakeClassifier>(27);
    bigger->answer(26);
    // The card classifier is created from this asset key, so replacing the entry replaces the
    // model the validation loads.
    models.byAsset[kCardLivenessModel] = std::move(bigger);
    auto validation = makeLoaded();
    EXPECT_THROW(validation->detectImage(card), CardValidationError);
    EXPECT_TRUE(taken.empty());
}

// A 1280 x 720 frame whose left half is bright: upright on Android (sensor at 90 degrees) the bright half
// is on top, and the crop comes from the 720 x 1280 image.
TEST_F(CardValidationTest, AndroidFramesAreTurnedBySensorOrientationBeforeCropping) {
    // Luma is 235 left of column 640 and 16 right of it, and both chroma planes are a neutral 128,
    // so brightness alone tells which half a pixel came from.
    auto validation = makeLoaded();
    const CameraImage frame = test::yuvFrame(
        1280, 720, [](int x, int) { return static_cast<std::uint8_t>(x < 640 ? 235 : 16); },
        [](int, int) { return std::uint8_t{128}; }, [](int, int) { return std::uint8_t{128}; }, 2, 16);

    // With the sensor at 90 degrees, Android turns the 1280 x 720 frame upright to 720 x 1280
    // before cropping: 1280 / 844 scales the mask to 543 x 346.
    Platform::setCurrent(PlatformKind::android);
    validation->detect(frame);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].image.size(), QSize(543, 346));
    // The crop spans rows 318..663 of the upright image; the bright half ends at row 640.
    EXPECT_GT(qGray(taken[0].image.pixel(270, 10)), 200);
    EXPECT_LT(qGray(taken[0].image.pixel(270, 340)), 50);

    // iOS crops the frame as it came: 720 / 844 ≈ 0.853 scales the mask to 305 x 195.
    Platform::setCurrent(PlatformKind::ios);
    validation->detect(frame);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[1].image.size(), QSize(305, 195));
}

// changeCamera writes into the config the fixture owns, which the test then reads back; no model
// load is needed for this.
TEST_F(CardValidationTest, ChangeCameraReplacesTheSharedCamera) {
    CardValidation validation(config, std::make_unique<RecordingCallBack>(taken), models.factory());
    validation.changeCamera({"front", CameraLensDirection::front, 270});
    EXPECT_EQ(config.cameraDescription.lensDirection, CameraLensDirection::front);
    EXPECT_EQ(config.cameraDescription.sensorOrientation, 270);
}

// Besides the texts, this pins the numbering: passport is 25, fromIndex accepts 26 as invalid_SIDE
// and returns nothing for 27. The "Type.member" form of toString is what SideRule's SCOPED_TRACE
// prints.
TEST(CardValidationClassTexts, MessagesAndTextForms) {
    using C = CardValidationClass;
    EXPECT_EQ(CardValidationClassExt::message(C::invalid_background), QStringLiteral("Hãy đặt thẻ bên trong khung chụp"));
    EXPECT_EQ(CardValidationClassExt::message(C::invalid_cut_edge_CHIP_back),
              QStringLiteral("Hãy đặt thẻ bên trong khung chụp"));
    EXPECT_EQ(CardValidationClassExt::message(C::invalid_spotlight_CMND_front),
              QStringLiteral("Tránh để thẻ bị chói sáng hoặc che khuất thông tin"));
    EXPECT_EQ(CardValidationClassExt::message(C::valid_back_chip), QStringLiteral("Mặt sau CCCD găn chíp hợp lệ"));
    EXPECT_EQ(CardValidationClassExt::message(C::invalid_SIDE), QStringLiteral("Hãy sử dụng đúng mặt thẻ"));
    EXPECT_EQ(toString(C::valid_PASSPORT), QStringLiteral("CardValidationClass.valid_PASSPORT"));
    EXPECT_EQ(toString(ValidationStep::CARDBACK), QStringLiteral("ValidationStep.CARDBACK"));
    EXPECT_EQ(static_cast<int>(C::valid_PASSPORT), 25);
    EXPECT_EQ(CardValidationClassExt::fromIndex(26), C::invalid_SIDE);
    EXPECT_FALSE(CardValidationClassExt::fromIndex(27).has_value());
}

}  // namespace
}  // namespace ekyc::sdk
