// The published BlazeFace short-range model on a real photograph, through the frame conversion.
#include <gtest/gtest.h>

#include <QImage>

#include "ekyc_sdk/ai_service/detector.h"
#include "ekyc_sdk/utils/inage_utils.h"
#include "frames.h"
#include "support/RealFaceModel.h"

namespace ekyc::sdk {
namespace {

using ekyc::test::kPortrait;
using ekyc::test::kRealFaceModel;
constexpr double kFaceX = ekyc::test::kPortraitFaceX, kFaceY = ekyc::test::kPortraitFaceY;

class RealModelTest : public testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = ekyc::test::missingRealFaceInputs(); !missing.empty()) GTEST_SKIP() << missing;
        photo = QImage(kPortrait).convertToFormat(QImage::Format_RGBA8888);
        ASSERT_FALSE(photo.isNull());
        interpreter = tflr::Interpreter::fromFile(kRealFaceModel.toStdString());
    }

    QImage photo;
    std::unique_ptr<tflr::Interpreter> interpreter;
};

TEST_F(RealModelTest, FindsTheFaceInFramesOfAPhotograph) {
    struct Case {
        const char* name;
        CameraImage frame;
    };
    const Case cases[] = {{"iOS BGRA with padded rows", test::bgraFrame(photo, 64)},
                          {"Android YUV 4:2:0, interleaved chroma, padded rows", test::yuvFrameOf(photo, 2, 32)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QImage> image = ImageUtils::convertCameraImage(c.frame);
        ASSERT_TRUE(image.has_value());
        Detector detector{tflr::InterpreterRef(interpreter.get())};
        const std::optional<std::vector<Detection>> found = detector.predict(*image);
        ASSERT_TRUE(found.has_value());
        ASSERT_EQ(found->size(), 1u);  // one person in the picture
        for (const Detection& d : *found) {
            // Decoded at the model's own 128-pixel input: the box has the size of the face (a third of the
            // picture's width), not half of it.
            const double cx = d.xMin + d.width / 2, cy = d.yMin + d.height / 2;
            EXPECT_GT(d.width, 0.25);
            EXPECT_LT(d.width, 0.45);
            EXPECT_NEAR(cx, kFaceX, 0.08) << "score " << d.score;
            EXPECT_NEAR(cy, kFaceY, 0.08) << "score " << d.score;
            EXPECT_GE(d.score, 0.8);
            const auto& l = d.landmarks;
            ASSERT_EQ(l.size(), 6u);
            // Right eye left of the left eye in the picture, ears outside the eyes, nose below the eyes,
            // mouth below the nose.
            EXPECT_LT(l[0].x, l[1].x);
            EXPECT_LT(l[4].x, l[0].x);
            EXPECT_GT(l[5].x, l[1].x);
            EXPECT_GT(l[2].y, std::max(l[0].y, l[1].y));
            EXPECT_GT(l[3].y, l[2].y);
            EXPECT_LT(std::max(l[0].y, l[1].y), l[3].y);  // the eyes above the mouth
            EXPECT_NEAR((l[0].x + l[1].x) / 2, kFaceX, 0.08);
        }
    }
}

TEST_F(RealModelTest, FindsNothingInAPlainWall) {
    QImage wall(640, 480, QImage::Format_RGBA8888);
    wall.fill(QColor(180, 170, 160));
    Detector detector{tflr::InterpreterRef(interpreter.get())};
    const auto found = detector.predict(*ImageUtils::convertCameraImage(test::bgraFrame(wall)));
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->empty());
}

}  // namespace
}  // namespace ekyc::sdk
