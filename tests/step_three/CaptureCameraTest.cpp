// The capture screens' cameras: none, one or two of them, a camera that fails to open, a frame the
// card check cannot read, and the app's life cycle with only the top screen holding a camera.
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include "CaptureFixture.h"
#include "platform/Assets.h"
#include "step_three/CaptureWidgets.h"

namespace ekyc::test {
namespace {

// Tests the capture screens against virtual cameras, a broken-frame camera service and simulated
// application states. CaptureFixture starts the flow with a chosen camera count or service; tests
// then open the front capture, or reach the back one, and inspect the screen's controller,
// selected camera, banner, toasts and uploads. bannerFault measures the banner against its message
// and the controls below it. BannerOnEachSide runs the same banner checks on both sides through a
// parameter naming each side's screen, review page and accepted sample.
class CaptureCamera : public CaptureFixture {
protected:
    void lifeCycle(Qt::ApplicationState state) {
        // Emitting the signal directly stands in for the system changing the state; processEvents
        // lets the screens react before the checks.
        emit qGuiApp->applicationStateChanged(state);
        QApplication::processEvents();
    }
};

// Where a widget lies in the window.
QRect inWindow(const QWidget* widget) { return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()); }

// What is wrong with the banner of `screen` and the controls below it; empty when the banner is as tall as
// its message needs at its width, its text has room for all its lines, and neither the shutter nor the
// switch covers it.
QString bannerFault(EKycStepThreeCameraScreen& screen) {
    auto* banner = screen.findChild<CaptureBanner*>(QStringLiteral("banner"));
    auto* text = banner ? banner->findChild<QLabel*>(QStringLiteral("bannerText")) : nullptr;
    auto* shutter = screen.findChild<QWidget*>(QStringLiteral("shutter"));
    auto* switcher = screen.findChild<QWidget*>(QStringLiteral("switchCamera"));
    // Checked first, because the later checks dereference all four widgets.
    if (!text || !shutter || !switcher) return QStringLiteral("a piece of the page is missing");
    if (!banner->isVisible()) return QStringLiteral("the banner is hidden");
    QStringList faults;
    // The banner must equal, not merely exceed, what its message needs at its current width.
    const int needed = banner->heightForWidth(banner->width());
    if (banner->height() != needed)
        faults << QStringLiteral("the banner is %1 px high, its message needs %2").arg(banner->height()).arg(needed);
    const int textNeeds = text->heightForWidth(text->width());
    // The text's geometry is in banner coordinates, so it must lie wholly inside the banner's own
    // rect.
    if (text->height() < textNeeds || !banner->rect().contains(text->geometry()))
        faults << QStringLiteral("its text has %1 px of the %2 its lines need").arg(text->height()).arg(textNeeds);
    // Window coordinates are compared because the controls and the banner need not share a parent.
    for (const QWidget* control : {shutter, switcher})
        if (inWindow(control).intersects(inWindow(banner))) faults << control->objectName() + " covers the banner";
    return faults.join(QStringLiteral("; "));
}

// One camera whose frames have planes shorter than their size says.
class BrokenFrames : public CameraService {
public:
    QCoro::Task<std::vector<CameraDescription>> availableCameras() override {
        // A single back-facing camera.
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
            // Every 30 ms while open, delivers a 720 by 1280 frame whose three planes hold 100
            // bytes each; a 720-byte row over 1280 rows would need 921600 for the first plane
            // alone.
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
            // Frames flow only between open and close.
            timer_.start(30);
            co_return QSize(720, 1280);
        }
        QCoro::Task<void> close() override {
            timer_.stop();
            co_return;
        }
        // Recording does nothing and yields an empty path.
        QCoro::Task<void> beginRecording(QString) override { co_return; }
        QCoro::Task<QString> endRecording() override { co_return QString(); }

    private:
        QTimer timer_;
    };
};

}  // namespace

TEST_F(CaptureCamera, WithNoCameraTheScreenSaysSoAndItsControlsDoNothing) {
    // Zero cameras.
    start(0);
    click(need(QStringLiteral("start")));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCamera")));
    auto* screen = captureScreen();
    EXPECT_EQ(bannerText(), EKycStepThreeCameraScreen::kNoCamera);
    click(need(QStringLiteral("switchCamera")));
    shoot();
    // Gives any queued reaction to the switch or shutter time to run.
    QTest::qWait(100);
    EXPECT_FALSE(screen->controller());
    EXPECT_EQ(screen->selectedCameraIndex(), 0);
    EXPECT_FALSE(holder().isLoading());
    EXPECT_EQ(bannerText(), EKycStepThreeCameraScreen::kNoCamera);
    EXPECT_TRUE(toasts.empty());
    // Nothing was uploaded.
    EXPECT_TRUE(requestsTo(kFrontPath).empty());
    shot(QStringLiteral("step3_front_no_camera"));
}

TEST_F(CaptureCamera, WithOneCameraTheSwitchDoesNothing) {
    start(1);
    auto* screen = openFrontCapture();
    ASSERT_TRUE(screen);
    CameraController* opened = screen->controller();
    click(need(QStringLiteral("switchCamera")));
    // Lets a switch run, had one started.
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
    // Two clicks go from camera 0 to 1 and back to 0.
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
    // Camera 0 reads a file that is not a picture; camera 1 reads a sample card.
    start(2, {broken, Assets::path(QStringLiteral("samples/id_card/1-front.png"))});
    click(need(QStringLiteral("start")));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCamera")));
    auto* screen = captureScreen();
    // The failure is seen in the console output before the switch is allowed to settle.
    ASSERT_TRUE(waitUntil([&] { return console->contains(QStringLiteral("Camera Error ")); }));
    ASSERT_TRUE(waitUntil([&] { return !screen->isSwitchingCamera(); }));
    EXPECT_FALSE(screen->isCameraInitialized());
    // Shooting with no camera open starts no upload.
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
    // An unreadable frame is treated as a refusal: guidance is shown and nothing is uploaded.
    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(bannerText(), QStringLiteral("Vui lòng đưa giấy tờ tùy thân vào khung"));
    EXPECT_TRUE(requestsTo(kFrontPath).empty());
}

TEST_F(CaptureCamera, SendingTheAppAwayAndBackClosesAndReopensTheCamera) {
    start();
    auto* front = openFrontCapture();
    ASSERT_TRUE(front);
    lifeCycle(Qt::ApplicationInactive);
    // The front screen drops its controller; the back screen below instead keeps a disposed one.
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
    // Waits, then checks the covered screen did not reopen its camera along with the top one.
    EXPECT_FALSE(front->controller()) << "the covered front screen keeps its camera closed";
}


namespace {

// A capture side as the customer reaches it, and the picture it accepts.
struct Side {
    const char* name;
    const char* screen;
    const char* review;
    Sample accepted;
};
// Lets gtest print a side by its name.
void PrintTo(const Side& side, std::ostream* out) { *out << side.name; }

class BannerOnEachSide : public CaptureFixture, public ::testing::WithParamInterface<Side> {
protected:
    // Waits until the banner of the top capture screen reads whole above its controls; a failure says how not.
    void expectWholeBanner() {
        EKycStepThreeCameraScreen* screen = expectCaptureScreen();
        ASSERT_TRUE(screen);
        QString fault;
        // The wait's result is ignored; fault keeps the last measurement, which the next line
        // reports.
        waitUntil([&] { return (fault = bannerFault(*screen)).isEmpty(); }, std::chrono::seconds(3));
        EXPECT_EQ(fault.toStdString(), "");
    }
};

const QString kShort = QStringLiteral("Vui lòng đưa giấy tờ tùy thân vào khung");
const QString kLong = QStringLiteral("Tránh để giấy tờ bị chói sáng hoặc che khuất thông tin");

}  // namespace

// Each message shown after another of another length, or after none, gets the banner's height for its own
// lines; the controls below move with it.
TEST_P(BannerOnEachSide, HoldsEveryLineOfEachMessageWhateverCameBefore) {
    const Side& side = GetParam();
    start();
    // The back side is reached through the front capture.
    if (side.accepted == kFront)
        ASSERT_TRUE(openFrontCapture());
    else
        ASSERT_NO_FATAL_FAILURE(reachBackCapture());
    // A picture held up and shot: its refusal shows its guidance; with no guidance, the picture is
    // accepted and its review left by "Chụp lại", which clears the banner.
    struct Step {
        Sample sample;
        QString guidance;
    };
    struct Sequence {
        const char* name;
        std::vector<Step> steps;
    };
    // A step with no guidance: the side's accepted sample, whose review is left by retaking.
    const Step none{side.accepted, {}};
    const Sequence sequences[] = {
        {"short_long", {{kCutEdge, kShort}, {kHandCover, kLong}}},
        {"long_short", {none, {kGlare, kLong}, {kCutEdge, kShort}}},
        {"long_none_long", {{kHandCover, kLong}, none, {kGlare, kLong}}},
    };
    // Each holds the last height seen for its guidance, compared at the end.
    int shortHeight = 0, longHeight = 0;
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        for (const Step& step : sequence.steps) {
            holdUp(step.sample);
            shoot();
            if (step.guidance.isEmpty()) {
                // Accepted path: review, upload, retake, a live picture again, and the banner
                // gone.
                ASSERT_TRUE(waitForTop(QString::fromLatin1(side.review)));
                ASSERT_TRUE(waitForUpload());
                click(need(QStringLiteral("retake")));
                ASSERT_TRUE(waitForTop(QString::fromLatin1(side.screen)));
                ASSERT_TRUE(waitForLivePicture());
                EXPECT_FALSE(bannerShown());
                continue;
            }
            SCOPED_TRACE(step.guidance.toStdString());
            ASSERT_EQ(bannerText(), step.guidance);
            ASSERT_NO_FATAL_FAILURE(expectWholeBanner());
            (step.guidance == kLong ? longHeight : shortHeight) = find(QStringLiteral("banner"))->height();
        }
        shot(QStringLiteral("step3_%1_banner_%2").arg(QLatin1String(side.name), QLatin1String(sequence.name)));
    }
    EXPECT_GT(longHeight, shortHeight) << "the long guidance takes more lines than the short one";
}

// With no camera the banner says so from the start.
TEST_P(BannerOnEachSide, WithNoCameraHoldsItsTextAboveTheControls) {
    const Side& side = GetParam();
    start(0);
    if (side.accepted == kFront)
        click(need(QStringLiteral("start")));
    else
        navigator().push(new EKycStepThreeBackCamera(context()));
    ASSERT_TRUE(waitForTop(QString::fromLatin1(side.screen)));
    EXPECT_EQ(bannerText(), EKycStepThreeCameraScreen::kNoCamera);
    expectWholeBanner();
}

// Test names take the side's name, e.g. Sides/BannerOnEachSide.…/front.
INSTANTIATE_TEST_SUITE_P(Sides, BannerOnEachSide,
                         ::testing::Values(Side{"front", "EKycStepThreeFrontCamera", "EKycStepThreeFrontCameraReview",
                                                kFront},
                                           Side{"back", "EKycStepThreeBackCamera", "EKycStepThreeBackCameraReview",
                                                kBack}),
                         [](const ::testing::TestParamInfo<Side>& info) { return std::string(info.param.name); });

}  // namespace ekyc::test
