#include "CaptureFixture.h"

#include <QApplication>
#include <QDir>

#include "apis/ApiHelper.h"
#include "apis/StepOneApi.h"
#include "app/StepRouter.h"
#include "helpers/ToastHelper.h"
#include "helpers/app_data.h"
#include "platform/Assets.h"
#include "platform/MethodChannel.h"
#include "platform/Platform.h"
#include "step_three/CaptureWidgets.h"

namespace ekyc::test {
namespace {

QStringList samplePictures() {
    QStringList files;
    const QDir folder(Assets::path(QStringLiteral("samples/id_card")));
    for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        files << folder.filePath(name);
    return files;
}

QString uniqueDigits(int& next, const char* prefix) { return QString::fromLatin1(prefix) + QString::number(next++); }

}  // namespace

void CaptureFixture::SetUpTestSuite() {
    backend_ = std::make_unique<BackendProcess>(QStringList{"--port", "0", "--otp", kTestOtp});
}

void CaptureFixture::TearDownTestSuite() { backend_.reset(); }

void CaptureFixture::SetUp() {
    ASSERT_TRUE(backend_ && backend_->isRunning());
    backend_->reset();
    console = std::make_unique<ConsoleCapture>();
    ToastHelper::setDisplayMsForTesting(150);
    qputenv("EKYC_BASE_URL_DEV", backend_->httpBase().toUtf8());
    AppData::instance().setValue(QStringLiteral("JWT"), QString());
    Platform::setCurrent(PlatformKind::other);

    messenger_ = std::make_unique<LocalBinaryMessenger>();
    BinaryMessenger::setDefaultMessenger(&messenger_->moduleSide());
    BinaryMessenger& host = messenger_->hostSide();
    MethodChannel(QStringLiteral("config"), &host).setMethodCallHandler([](const MethodCall&) -> QVariant {
        return QStringLiteral(R"({"partner_code":"KORVEL_PARTNER","color":"#00A651","env":"dev"})");
    });
    MethodChannel(QStringLiteral("event"), &host).setMethodCallHandler([this](const MethodCall& call) -> QVariant {
        events.push_back({call.method, call.arguments.toString()});
        return {};
    });
}

void CaptureFixture::start(int cameras, QStringList pictures) {
    if (pictures.isEmpty()) pictures = samplePictures();
    ASSERT_FALSE(pictures.isEmpty());
    VirtualCameraOptions options;
    options.format = sdk::ImageFormatGroup::yuv420;
    options.cameras.resize(std::size_t(cameras));
    ownService_ = std::make_unique<VirtualCameraService>(std::make_shared<VirtualScene>(pictures), options);
    service_ = ownService_.get();
    startWith(*service_);
}

void CaptureFixture::startWith(CameraService& service) {
    std::vector<CameraDescription> list = test::await(service.availableCameras());
    app_ = std::make_unique<EKycApp>(list, &service);
    QObject::connect(&navigator(), &Navigator::routesChanged, [this] { recordNewToasts(navigator(), toasts); });
    app_->window().show();
    app_->window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app_->window()));
    ASSERT_TRUE(waitUntil([this] { return console->contains("SET-CONFIG result "); }));
    registerLead();
    navigator().push(createStepScreen(context(), {StepScreen::stepThree, {}}));
    ASSERT_TRUE(waitForTop(QStringLiteral("EKycStepThree")));
}

void CaptureFixture::registerLead() {
    static int nextPid = 20'000'000, nextPhone = 40'000'000;
    pid = uniqueDigits(nextPid, "0792");
    const QString phone = uniqueDigits(nextPhone, "09");
    const QString partner = QStringLiteral("KORVEL_PARTNER");
    const StepOneResponseModel registered = await(StepOneApi().stepOneSubmit(phone, pid, partner));
    ASSERT_FALSE(registered.data.sessionToConfirmed.isEmpty()) << registered.message.toStdString();
    const StepOneConfirmOTPResponseModel confirmed = await(StepOneApi().stepOneConfirmOtp(
        phone, pid, registered.data.sessionToConfirmed, QString::fromLatin1(kTestOtp), partner));
    ASSERT_FALSE(confirmed.data.jwt.isEmpty()) << confirmed.message.toStdString();
    AppData::instance().setValue(QStringLiteral("JWT"), confirmed.data.jwt);
}

void CaptureFixture::TearDown() {
    if (app_)
        waitUntil([this] {
            return !holder().isLoading() && !ToastHelper::isShowing() && ApiHelper::requestsInFlight() == 0;
        });
    app_.reset();
    QApplication::processEvents();
    ownService_.reset();
    BinaryMessenger::setDefaultMessenger(nullptr);
    messenger_.reset();
    ToastHelper::setDisplayMsForTesting(0);
    Platform::setCurrent(PlatformKind::other);
    qunsetenv("EKYC_BASE_URL_DEV");
    console.reset();
}

QWidget* CaptureFixture::top() const {
    const auto& routes = app_->window().navigator().routes();
    for (auto it = routes.rbegin(); it != routes.rend(); ++it)
        if ((*it)->content() && !(*it)->content()->property("toastError").isValid()) return (*it)->content();
    return nullptr;
}

QStringList CaptureFixture::routeNames() const {
    QStringList names;
    for (Route* route : app_->window().navigator().routes())
        if (route->content() && !route->content()->property("toastError").isValid())
            names << route->content()->objectName();
    return names;
}

bool CaptureFixture::waitForTop(const QString& name, int ms) {
    const bool ok = waitUntil([&] { return top() && top()->objectName() == name; }, std::chrono::milliseconds(ms));
    EXPECT_TRUE(ok) << "top is " << (top() ? top()->objectName().toStdString() : "nothing") << ", not "
                    << name.toStdString();
    QApplication::processEvents();
    return ok;
}

EKycStepThreeCameraScreen* CaptureFixture::captureScreen() const {
    return qobject_cast<EKycStepThreeCameraScreen*>(top());
}

void CaptureFixture::click(QWidget* widget) {
    ASSERT_TRUE(widget);
    // A toast takes the taps while it shows; the user waits for it to go.
    waitUntil([] { return !ToastHelper::isShowing(); });
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QApplication::processEvents();
}

EKycStepThreeCameraScreen* CaptureFixture::openFrontCapture() {
    click(need(QStringLiteral("start")));
    if (!waitForTop(QStringLiteral("EKycStepThreeFrontCamera"))) return nullptr;
    EXPECT_TRUE(waitForLivePicture());
    return captureScreen();
}

bool CaptureFixture::waitForLivePicture(int ms) {
    return waitUntil(
        [this] {
            auto* screen = captureScreen();
            return screen && screen->isCameraInitialized() && screen->latestFrame() && !screen->isSwitchingCamera();
        },
        std::chrono::milliseconds(ms));
}

void CaptureFixture::holdUp(Sample sample) {
    auto* screen = captureScreen();
    ASSERT_TRUE(screen);
    scene().show(int(sample));
    // Frames already on their way still show the old picture; three new ones surely do not.
    int fresh = 0;
    const sdk::CameraImage* last = screen->latestFrame().get();
    ASSERT_TRUE(waitUntil([&] {
        const sdk::CameraImage* now = screen->latestFrame().get();
        if (now && now != last) {
            last = now;
            ++fresh;
        }
        return fresh >= 3;
    }));
}

void CaptureFixture::shoot() { click(need(QStringLiteral("shutter"))); }

QString CaptureFixture::bannerText() const {
    auto* banner = find<CaptureBanner>(QStringLiteral("banner"));
    return banner ? banner->message() : QString();
}

bool CaptureFixture::bannerShown() const { return find<CaptureBanner>(QStringLiteral("banner")) != nullptr; }

bool CaptureFixture::waitForUpload(int ms) {
    return waitUntil([this] { return !holder().isLoading(); }, std::chrono::milliseconds(ms));
}

std::vector<nlohmann::json> CaptureFixture::requestsTo(const std::string& path) const {
    std::vector<nlohmann::json> found;
    for (const auto& entry : backend_->journal()) {
        std::string target = entry["target"].get<std::string>();
        while (!target.empty() && target[0] == '/') target.erase(0, 1);
        if (target == path) found.push_back(entry);
    }
    return found;
}

QStringList CaptureFixture::eventNames() const {
    QStringList names;
    for (const HostEvent& e : events) names << e.name;
    return names;
}

QString CaptureFixture::shot(const QString& name) {
    QApplication::processEvents();
    return saveScreenshot(window(), name);
}

}  // namespace ekyc::test
