// The video page's face check with the published BlazeFace short-range model as its face detector, on
// frames made from a real photograph: the face in the oval makes the page ready, the same photograph
// without the face does not.
#include <QPainter>
#include <QTemporaryDir>

#include "LivenessFixture.h"
#include "support/RealFaceModel.h"

namespace ekyc::test {
namespace {

using Holder = EKycStepThreeLivenessNotifier;

constexpr QSize kFrame(720, 1280);

class LivenessRealModel : public LivenessFixture {
protected:
    void SetUp() override {
        if (const std::string missing = missingRealFaceInputs(); !missing.empty()) GTEST_SKIP() << missing;
        qputenv("EKYC_FACE_DETECTION_MODEL", kRealFaceModel.toUtf8());
        LivenessFixture::SetUp();
    }
    void TearDown() override {
        qunsetenv("EKYC_FACE_DETECTION_MODEL");
        if (!IsSkipped()) LivenessFixture::TearDown();
    }

    // The portrait held up so that the face fills the page's oval.
    static QImage faceInTheOval(const QImage& photo) {
        QImage frame(kFrame, QImage::Format_RGB32);
        frame.fill(QColor(128, 128, 128));
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const double scale = 2.1;
        const QSizeF shown = QSizeF(photo.size()) * scale;
        painter.drawImage(
            QRectF(QPointF(360 - kPortraitFaceX * shown.width(), 520 - kPortraitFaceY * shown.height()), shown), photo);
        return frame;
    }
    // The lower part of the same photograph (uniform and medals), filling the frame.
    static QImage withoutTheFace(const QImage& photo) {
        return photo.copy(0, 420, photo.width(), photo.height() - 420)
            .scaled(kFrame, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    QTemporaryDir folder;
};

}  // namespace

TEST_F(LivenessRealModel, AFaceInTheOvalMakesThePageReadyAndNoFaceKeepsItNotReady) {
    const QImage photo(QString::fromLatin1(kPortrait));
    ASSERT_FALSE(photo.isNull());
    const QString face = folder.filePath(QStringLiteral("1-face.png"));
    const QString noFace = folder.filePath(QStringLiteral("2-no-face.png"));
    ASSERT_TRUE(faceInTheOval(photo).save(face));
    ASSERT_TRUE(withoutTheFace(photo).save(noFace));

    startLiveness(2, {face, noFace});
    EKycStepThreeLiveness* shown = openVideoPage();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(waitForState(Holder::kReady, kReadyMessage, 15000));
    EXPECT_TRUE(console->contains(QStringLiteral("onFaceLivenessCallback")));
    shot(QStringLiteral("step3_liveness_real_face_ready"));

    show(FaceSample(1));
    ASSERT_TRUE(waitForState(Holder::kNotReady, QStringLiteral("Vui lòng đưa khuôn mặt vào khung hình"), 15000));
    // It stays so while the face check keeps looking.
    bool becameReady = false;
    waitUntil(
        [&] {
            becameReady = becameReady || liveness().saptureButtonState() == Holder::kReady;
            return false;
        },
        std::chrono::milliseconds(1500));
    EXPECT_FALSE(becameReady);
}

}  // namespace ekyc::test
