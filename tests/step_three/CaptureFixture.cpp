/*
 * Brings the module up with virtual cameras on step three's introduction and gives tests the moves
 * and checks of the capture screens. SetUp answers the host's "config" channel with a fixed
 * configuration and records every "event" call into `events`. start builds a VirtualCameraService
 * over a VirtualScene of pictures, and startWith launches the app on a service's cameras,
 * registers a lead and pushes step three. Tests then call openFrontCapture, holdUp and shoot in
 * that order, reading the top screen's banner, shutter and window through expectCaptureScreen,
 * which fails the test and names the page on top when it is not a capture screen. TearDown waits
 * for loading, toasts and requests to settle, and releases the owned camera service only after the
 * module is gone.
 */
#include "CaptureFixture.h"

#include <QDir>

#include "apis/ApiHelper.h"
#include "apis/StepOneApi.h"
#include "app/StepRouter.h"
#include "helpers/ToastHelper.h"
#include "helpers/app_data.h"
#include "platform/Assets.h"
#include "platform/MethodChannel.h"
#include "step_three/CaptureWidgets.h"
#include "support/CameraScreenProbe.h"

namespace ekyc::test {
namespace {

// Lists the folder's PNG files as full paths sorted by name, so index 0 is the first name; holdUp
// reaches a picture by passing a Sample value as this index.
QStringList samplePictures() {
    QStringList files;
    const QDir folder(Assets::path(QStringLiteral("samples/id_card")));
    for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        files << folder.filePath(name);
    return files;
}

// Returns the prefix followed by the counter's current value, then advances the counter: with next
// at 20000000 and prefix "0792" it gives "079220000000" and leaves next at 20000001.
QString uniqueDigits(int& next, const char* prefix) { return QString::fromLatin1(prefix) + QString::number(next++); }

}  // namespace

void CaptureFixture::SetUp() {
    // Stops SetUp when the base fixture failed fatally, so no channel handler is installed on a
    // half-built host.
    ASSERT_NO_FATAL_FAILURE(ModuleFixture::SetUp());
    BinaryMessenger& host = hostSide();
    // Every "config" call gets the same JSON string back, whatever its method or arguments.
    MethodChannel(QStringLiteral("config"), &host).setMethodCallHandler([](const MethodCall&) -> QVariant {
        return QStringLiteral(R"({"partner_code":"KORVEL_PARTNER","color":"#00A651","env":"dev"})");
    });
    // Each call is appended in arrival order, with duplicates kept, so tests can count how often
    // an event was sent.
    MethodChannel(QStringLiteral("event"), &host).setMethodCallHandler([this](const MethodCall& call) -> QVariant {
        events.push_back({call.method, call.arguments.toString()});
        return {};
    });
}

// An empty list means the sample identity-card folder; the assertion stops start when even that
// folder has no PNG files.
void CaptureFixture::start(int cameras, QStringList pictures) {
    if (pictures.isEmpty()) pictures = samplePictures();
    ASSERT_FALSE(pictures.isEmpty());
    VirtualCameraOptions options;
    options.format = sdk::ImageFormatGroup::yuv420;
    options.cameras.resize(std::size_t(cameras));
    // ownService_ keeps the service alive for the whole test, because the app only receives a
    // pointer to it.
    ownService_ = std::make_unique<VirtualCameraService>(std::make_shared<VirtualScene>(pictures), options);
    startWith(*ownService_, &ownService_->scene());
}

// holdUp reaches the scene through scene(), which dereferences scene_, so it needs a filmed scene
// to be given here.
void CaptureFixture::startWith(CameraService& service, VirtualScene* filmed) {
    scene_ = filmed;
    // The camera list is awaited first because the app is constructed with it.
    std::vector<CameraDescription> list = test::await(service.availableCameras());
    ASSERT_NO_FATAL_FAILURE(launch(std::make_unique<EKycApp>(list, &service)));
    // The lead is registered after launch and before step three is pushed, so the JWT is already
    // in AppData when the step's screen is created.
    registerLead();
    navigator().push(createStepScreen(context(), {StepScreen::stepThree, {}}));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThree")));
}

void CaptureFixture::registerLead() {
    // Static counters survive across tests in the same process, so each test registers a new pid
    // and phone.
    static int nextPid = 20'000'000, nextPhone = 40'000'000;
    pid = uniqueDigits(nextPid, "0792");
    const QString phone = uniqueDigits(nextPhone, "09");
    const QString partner = QStringLiteral("KORVEL_PARTNER");
    // Registration takes two calls: the submit returns a session to confirm, and confirming it
    // with kTestOtp returns the JWT. An empty value ends the method, and the back end's message is
    // printed.
    const StepOneResponseModel registered = await(StepOneApi().stepOneSubmit(phone, pid, partner));
    ASSERT_FALSE(registered.data.sessionToConfirmed.isEmpty()) << registered.message.toStdString();
    const StepOneConfirmOTPResponseModel confirmed = await(StepOneApi().stepOneConfirmOtp(
        phone, pid, registered.data.sessionToConfirmed, QString::fromLatin1(kTestOtp), partner));
    ASSERT_FALSE(confirmed.data.jwt.isEmpty()) << confirmed.message.toStdString();
    AppData::instance().setValue(QStringLiteral("JWT"), confirmed.data.jwt);
}

void CaptureFixture::TearDown() {
    // Waits only when an app was launched, so no upload, toast or loading state is still running
    // when the base fixture takes the module down.
    if (hasApp())
        waitUntil([this] {
            return !holder().isLoading() && !ToastHelper::isShowing() && ApiHelper::requestsInFlight() == 0;
        });
    ModuleFixture::TearDown();
    // Reset after the base TearDown, once nothing holds the service pointer any more.
    ownService_.reset();
}

EKycStepThreeCameraScreen* CaptureFixture::captureScreen() const {
    // qobject_cast gives null both when nothing is on top and when the top page is of another
    // type.
    return qobject_cast<EKycStepThreeCameraScreen*>(top());
}

EKycStepThreeCameraScreen* CaptureFixture::expectCaptureScreen() const {
    EKycStepThreeCameraScreen* screen = captureScreen();
    // ADD_FAILURE is not fatal: the method still returns null, so each caller can assert on it
    // itself.
    if (!screen)
        ADD_FAILURE() << "expected a capture screen on top, found " << topName().toStdString() << " (pages: "
                      << routeNames().join(QStringLiteral(", ")).toStdString() << ")";
    return screen;
}

QString CaptureFixture::topName() const {
    const QWidget* shown = top();
    return shown ? shown->objectName() : QStringLiteral("nothing");
}

// Returns null when the front camera page never comes on top. A picture that never goes live is
// only an EXPECT failure, and the screen is still returned.
EKycStepThreeCameraScreen* CaptureFixture::openFrontCapture() {
    click(need(QStringLiteral("start")));
    if (!waitForTop(QStringLiteral("EKycStepThreeFrontCamera"))) return nullptr;
    EXPECT_TRUE(waitForLivePicture());
    return captureScreen();
}

void CaptureFixture::continueToBackCapture() {
    click(need(QStringLiteral("continue")));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeBackCamera")));
    ASSERT_TRUE(waitForLivePicture());
}

// A failed ASSERT inside a helper returns only from that helper, so callers wrap this method in
// ASSERT_NO_FATAL_FAILURE.
void CaptureFixture::reachBackCapture() {
    ASSERT_TRUE(openFrontCapture());
    holdUp(kFront);
    shoot();
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThreeFrontCameraReview")));
    continueToBackCapture();
}

// On timeout the extra call to expectCaptureScreen adds a failure naming the page on top when it
// is not a capture screen.
bool CaptureFixture::waitForLivePicture(int ms) {
    const bool live = waitUntil(
        [this] {
            auto* screen = captureScreen();
            return screen && showsLivePicture(*screen);
        },
        std::chrono::milliseconds(ms));
    if (!live) expectCaptureScreen();
    return live;
}

// Waits for fresh frames after switching the scene, so a following shoot() judges the new picture
// and not frames from the previous one.
void CaptureFixture::holdUp(Sample sample) {
    auto* screen = expectCaptureScreen();
    ASSERT_TRUE(screen);
    scene().show(int(sample));
    ASSERT_TRUE(waitForFreshFrames(*screen));
}

void CaptureFixture::shoot() {
    auto* screen = expectCaptureScreen();
    ASSERT_TRUE(screen);
    click(need(QStringLiteral("shutter"), screen));
}

// Empty when there is no capture screen or no banner on it.
QString CaptureFixture::bannerText() const {
    auto* screen = expectCaptureScreen();
    auto* banner = screen ? find<CaptureBanner>(QStringLiteral("banner"), screen) : nullptr;
    return banner ? banner->message() : QString();
}

bool CaptureFixture::bannerShown() const {
    auto* screen = expectCaptureScreen();
    return screen && find<CaptureBanner>(QStringLiteral("banner"), screen) != nullptr;
}

bool CaptureFixture::shutterSpins() const {
    auto* screen = expectCaptureScreen();
    auto* shutter = screen ? need<ShutterButton>(QStringLiteral("shutter"), screen) : nullptr;
    return shutter && shutter->isLoading();
}

bool CaptureFixture::windowShowsCrop() const {
    auto* screen = expectCaptureScreen();
    auto* window = screen ? need<CaptureWindow>(QStringLiteral("window"), screen) : nullptr;
    return window && window->showsCapturedImage();
}

// True as soon as the holder reports no loading, which is also immediately when no upload has
// started.
bool CaptureFixture::waitForUpload(int ms) {
    return waitUntil([this] { return !holder().isLoading(); }, std::chrono::milliseconds(ms));
}

// Names in the order the events arrived, duplicates included.
QStringList CaptureFixture::eventNames() const {
    QStringList names;
    for (const HostEvent& e : events) names << e.name;
    return names;
}

}  // namespace ekyc::test
