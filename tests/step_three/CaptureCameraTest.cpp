// The capture screens' cameras: none, one or two of them, a camera that fails to open, a frame the
// card check cannot read, and the app's life cycle with only the top screen holding a camera.
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include "CaptureFixture.h"
#include "platform/Assets.h"
#include "step_three/CaptureWidgets.h"

namespace ekyc::test {
namespace {

class CaptureCamera : public CaptureFixture {
protected:
    void lifeCycle(Qt::ApplicationState state) {
        emit qGuiApp->applicationStateChanged(state);
        QApplication::processEvents();
    }
};

// One camera whose frames have planes shorter than their size says.
class BrokenFrames : public CameraService {
public:
    QCoro::Task<std::vector<CameraDescription>> availableCameras() override {
        co_return std::vector<CameraDescription>{{QStringLiteral("broken"), CameraLensDirection::back, 0}};
    }
    std::shared_ptr<CameraController> createController(const CameraDescription& camera, ResolutionPreset preset,
                                                       bool audio) override {
        return std::make_shared<Controller>(camera, preset, audio);
    }

private:
    class Controller : public CameraController {
    public:
        Controller(const CameraDescription& d, ResolutionPreset p, bool a)
            : CameraController(d, p, a, sdk::ImageFormatGroup::yuv420) {
            connect(&timer_, &QTimer::timeout, this, [this] {
                auto frame = std::make_shared<sdk::CameraImage>();
                frame->format = sdk::ImageFormatGroup::yuv420;
                frame->width = 720;
                frame->height = 1280;
                frame->planes.resize(3);
                for (auto& plane : frame->planes) {
                    plane.bytesPerRow = 720;
                    plane.bytesPerPixel = 1;
                    plane.bytes.resize(100);
                }
                deliverFrame(frame);
            });
        }
        void paintPreview(QPainter&, const QRectF&) const override {}

    protected:
        QCoro::Task<QSize> open() override {
            timer_.start(30);
            co_return QSize(720, 1280);
        }
        QCoro::Task<void> close() override {
            timer_.stop();
            co_return;
        }
        QCoro::Task<void> beginRecording(QString) override { co_return; }
        QCoro::Task<QString> endRecording() override { co_return QString(); }

    private:
        QTimer timer_;
    };
};

}  // namespace

TEST_F(CaptureCamera, WithNoCameraTheScreenSaysSoAndItsControlsDoNothing) {
    start(0);
    click(need(QStringLiteral("start")));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCamera")));
    auto* screen = captureScreen();
    EXPECT_EQ(bannerText(), EKycStepThreeCameraScreen::kNoCamera);
    click(need(QStringLiteral("switchCamera")));
    shoot();
    QTest::qWait(100);
    EXPECT_FALSE(screen->controller());
    EXPECT_EQ(screen->selectedCameraIndex(), 0);
    EXPECT_FALSE(holder().isLoading());
    EXPECT_EQ(bannerText(), EKycStepThreeCameraScreen::kNoCamera);
    EXPECT_TRUE(toasts.empty());
    EXPECT_TRUE(requestsTo(kFrontPath).empty());
    shot(QStringLiteral("step3_front_no_camera"));
}

TEST_F(CaptureCamera, WithOneCameraTheSwitchDoesNothing) {
    start(1);
    auto* screen = openFrontCapture();
    ASSERT_TRUE(screen);
    CameraController* opened = screen->controller();
    click(need(QStringLiteral("switchCamera")));
    QTest::qWait(100);
    EXPECT_EQ(screen->selectedCameraIndex(), 0);
    EXPECT_EQ(screen->controller(), opened);
    EXPECT_TRUE(screen->isCameraInitialized());
}

TEST_F(CaptureCamera, SwitchingTwiceReturnsToTheFirstCamera) {
    start(2);
    auto* screen = openFrontCapture();
    ASSERT_TRUE(screen);
    const std::vector<CameraDescription> cameras = VirtualCameraOptions().cameras;
    for (int expected : {1, 0}) {
        click(need(QStringLiteral("switchCamera")));
        ASSERT_TRUE(waitForLivePicture());
        EXPECT_EQ(screen->selectedCameraIndex(), expected);
        EXPECT_EQ(screen->controller()->description(), cameras[std::size_t(expected)]);
        EXPECT_EQ(screen->sdkConfig().cameraDescription, cameras[std::size_t(expected)]) << "the card check follows";
    }
}

TEST_F(CaptureCamera, AFailedOpeningLeavesTheScreenFreeToOpenACameraLater) {
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    start(2, {broken, Assets::path(QStringLiteral("samples/id_card/1-front.png"))});
    click(need(QStringLiteral("start")));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCamera")));
    auto* screen = captureScreen();
    ASSERT_TRUE(waitUntil([&] { return console->contains(QStringLiteral("Camera Error ")); }));
    ASSERT_TRUE(waitUntil([&] { return !screen->isSwitchingCamera(); }));
    EXPECT_FALSE(screen->isCameraInitialized());
    shoot();
    EXPECT_FALSE(holder().isLoading());

    scene().show(1);
    click(need(QStringLiteral("switchCamera")));
    EXPECT_TRUE(waitForLivePicture()) << "the other camera opens";
}

TEST_F(CaptureCamera, AFrameTheCardCheckCannotReadIsARefusal) {
    BrokenFrames service;
    startWith(service);
    auto* screen = openFrontCapture();
    ASSERT_TRUE(screen);
    // The card model loads on a later turn of the event loop.
    QTest::qWait(200);
    shoot();
    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(bannerText(), QStringLiteral("Vui lòng đưa giấy tờ tùy thân vào khung"));
    EXPECT_TRUE(requestsTo(kFrontPath).empty());
}

TEST_F(CaptureCamera, SendingTheAppAwayAndBackClosesAndReopensTheCamera) {
    start();
    auto* front = openFrontCapture();
    ASSERT_TRUE(front);
    lifeCycle(Qt::ApplicationInactive);
    EXPECT_FALSE(front->controller());
    EXPECT_FALSE(front->isCameraInitialized());
    lifeCycle(Qt::ApplicationActive);
    ASSERT_TRUE(waitForLivePicture());
    EXPECT_EQ(front->controller()->description(), VirtualCameraOptions().cameras[0]);
}

TEST_F(CaptureCamera, OnlyTheTopScreenFollowsTheLifeCycle) {
    start();
    ASSERT_NO_FATAL_FAILURE(reachBackCapture());
    auto* back = captureScreen();
    auto* front = qobject_cast<EKycStepThreeCameraScreen*>(
        navigator().routes()[std::size_t(routeNames().indexOf("EKycStepThreeFrontCamera"))]->content());
    ASSERT_TRUE(front && back);
    EXPECT_FALSE(front->controller());

    lifeCycle(Qt::ApplicationInactive);
    ASSERT_TRUE(back->controller());
    EXPECT_TRUE(back->controller()->isDisposed()) << "released, the reference kept";
    lifeCycle(Qt::ApplicationActive);
    ASSERT_TRUE(waitForLivePicture());
    EXPECT_FALSE(back->controller()->isDisposed());
    QTest::qWait(100);
    EXPECT_FALSE(front->controller()) << "the covered front screen keeps its camera closed";
}

}  // namespace ekyc::test
