// The video page's face check with the published BlazeFace short-range model as its face detector, on
// frames made from a real photograph: the face in the oval makes the page ready, the same photograph
// without the face does not.
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include "LivenessFixture.h"

namespace ekyc::test {
namespace {

using Holder = EKycStepThreeLivenessNotifier;

// Debian's python-matplotlib-data ships this portrait (Grace Hopper, 512 x 600).
const char* kPhoto = "/usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg";
const QString kModel = QStringLiteral(EKYC_TESTDATA_DIR "/mediapipe/face_detection_short_range.tflite");
constexpr QSize kFrame(720, 1280);

class LivenessRealModel : public LivenessFixture {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(kModel))
            GTEST_SKIP() << "BlazeFace model missing (" << kModel.toStdString() << "); run scripts/setup.sh";
        if (!QFileInfo::exists(kPhoto))
            GTEST_SKIP() << "photograph missing (" << kPhoto << "); install python-matplotlib-data";
        qputenv("EKYC_FACE_DETECTION_MODEL", kModel.toUtf8());
        LivenessFixture::SetUp();
    }
    void TearDown() override {
        qunsetenv("EKYC_FACE_DETECTION_MODEL");
        if (!IsSkipped()) LivenessFixture::TearDown();
    }

    // The portrait held up so that the face fills the page's oval (the face sits at 52 % across and
    // 40 % down the photograph).
    static QImage faceInTheOval(const QImage& photo) {
        QImage frame(kFrame, QImage::Format_RGB32);
        frame.fill(QColor(128, 128, 128));
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const double scale = 2.1;
        const QSizeF shown = QSizeF(photo.size()) * scale;
        painter.drawImage(QRectF(QPointF(360 - 0.52 * shown.width(), 520 - 0.40 * shown.height()), shown), photo);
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
    const QImage photo(QString::fromLatin1(kPhoto));
    ASSERT_FALSE(photo.isNull());
    const QString face = folder.filePath(QStringLiteral("1-face.png"));
    const QString noFace = folder.filePath(QStringLiteral("2-no-face.png"));
    ASSERT_TRUE(faceInTheOval(photo).save(face));
    ASSERT_TRUE(withoutTheFace(photo).save(noFace));

    startLiveness(2, {face, noFace});
    EKycStepThreeLiveness* shown = openVideoPage();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(waitForState(Holder::kReady, QStringLiteral("Vui lòng ấn nút quay"), 15000));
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
