// The committed sample pictures, filmed by a virtual camera and checked by the card check with the
// stand-in card model as a capture screen of a 390 x 844 phone does.
#include <gtest/gtest.h>

#include <QDir>

#include "ekyc_sdk/ai_service/card_validation.h"
#include "platform/Assets.h"
#include "platform/virtual_camera/VirtualCameraService.h"
#include "support/TestSupport.h"

namespace ekyc::test {
namespace {

using sdk::CardValidationClass;

// The defaults, with count 0, stand for a check whose callback never ran.
struct Verdict {
    CardValidationClass cardClass = CardValidationClass::invalid_background;
    bool isValid = false;
    int count = 0;
};

class Recorder : public sdk::CardValidationCallBack {
public:
    explicit Recorder(Verdict& verdict) : verdict_(verdict) {}
    // Each call overwrites the class and validity and raises the count by one. The count shows how
    // many calls came, and the class and validity show the last one.
    void takePicture(const QImage&, CardValidationClass cardClass, bool isValid) override {
        verdict_ = {cardClass, isValid, verdict_.count + 1};
    }

private:
    // Refers to the caller's Verdict. In check the Verdict is declared before the CardValidation
    // that owns this recorder, so it outlives it.
    Verdict& verdict_;
};

// The verdict on the frame the virtual camera makes of `picture` at the high preset.
Verdict check(const QString& picture, sdk::ValidationStep step) {
    VirtualCameraOptions options;
    options.format = sdk::ImageFormatGroup::yuv420;
    // The scene holds only the one picture, so every frame the camera makes shows it.
    VirtualCameraService service(std::make_shared<VirtualScene>(QStringList{picture}), options);
    auto camera = service.createController(options.cameras[0], ResolutionPreset::high, false);
    await(camera->initialize());
    CameraFrame frame;
    // Keeps only the latest frame. The wait below ends once any frame has arrived.
    camera->startImageStream([&](const CameraFrame& f) { frame = f; });
    EXPECT_TRUE(waitUntil([&] { return frame != nullptr; }));
    // The camera is disposed before the check runs; the kept frame is all the check gets.
    await(camera->dispose());

    sdk::SdkConfig config;
    config.screenSize = {390, 844};
    // The mask is 358 px wide on a 390 px screen at x 16, leaving 16 px on each side (390 − 358 =
    // 32, halved).
    config.maskView = {16, 210, 358, 228};
    config.validationStep = step;
    config.cameraDescription = options.cameras[0];
    Verdict verdict;
    sdk::CardValidation validation(config, std::make_unique<Recorder>(verdict));
    EXPECT_TRUE(waitUntil([&] { return validation.isModelLoaded(); }));
    // With no frame, detect is never called and the verdict keeps count 0. Only the front check's
    // count assertion catches that.
    if (frame) validation.detect(*frame);
    return verdict;
}

}  // namespace

TEST(SamplePictures, EachGivesItsVerdictOnBothCaptureScreens) {
    struct Case {
        const char* file;
        CardValidationClass onFront, onBack;
        bool validFront, validBack;
    };
    // The front picture is valid only on the front screen and the back picture only on the back.
    // Each of the other three gets the same invalid class on both screens.
    const Case cases[] = {
        {"1-front.png", CardValidationClass::valid_front_CCCD, CardValidationClass::invalid_SIDE, true, false},
        {"2-back.png", CardValidationClass::invalid_SIDE, CardValidationClass::valid_back_CCCD, false, true},
        {"3-cut-edge.png", CardValidationClass::invalid_cut_edge_CCCD_front,
         CardValidationClass::invalid_cut_edge_CCCD_front, false, false},
        {"4-hand-cover.png", CardValidationClass::invalid_hand_cover_CCCD_front,
         CardValidationClass::invalid_hand_cover_CCCD_front, false, false},
        {"5-glare.png", CardValidationClass::invalid_spotlight_CCCD_front,
         CardValidationClass::invalid_spotlight_CCCD_front, false, false},
    };
    const QDir folder(Assets::path(QStringLiteral("samples/id_card")));
    // The folder must hold exactly one PNG per case, so an added sample without a case fails here.
    EXPECT_EQ(folder.entryList({QStringLiteral("*.png")}).size(), int(std::size(cases)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString picture = folder.filePath(QString::fromLatin1(c.file));
        const Verdict front = check(picture, sdk::ValidationStep::CARDFRONT);
        EXPECT_EQ(front.count, 1);
        EXPECT_EQ(front.cardClass, c.onFront) << sdk::toString(front.cardClass).toStdString();
        EXPECT_EQ(front.isValid, c.validFront);
        const Verdict back = check(picture, sdk::ValidationStep::CARDBACK);
        EXPECT_EQ(back.cardClass, c.onBack) << sdk::toString(back.cardClass).toStdString();
        EXPECT_EQ(back.isValid, c.validBack);
    }
}

}  // namespace ekyc::test
