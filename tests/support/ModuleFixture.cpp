/*
 * One back end serves the whole suite; it is kept in a static and started with port 0 and the test
 * OTP. SetUp clears its state and points the module at it for each test, launch shows the app and
 * waits for its configuration, and TearDown undoes the set-up in reverse.
 */
#include "support/ModuleFixture.h"

#include <QApplication>
#include <QTest>

#include "helpers/ToastHelper.h"
#include "helpers/app_data.h"
#include "platform/Platform.h"

namespace ekyc::test {

void ModuleFixture::SetUpTestSuite() {
    // Port 0 lets the back end take a free port, which is read back through httpBase.
    backend_ = std::make_unique<BackendProcess>(QStringList{"--port", "0", "--otp", kTestOtp});
}

void ModuleFixture::TearDownTestSuite() { backend_.reset(); }

void ModuleFixture::SetUp() {
    // Stops each test at once when the suite's back end failed to start.
    ASSERT_TRUE(backend_ && backend_->isRunning());
    backend_->reset();
    console = std::make_unique<ConsoleCapture>();
    ToastHelper::setDisplayMsForTesting(150);
    qputenv("EKYC_BASE_URL_DEV", backend_->httpBase().toUtf8());
    AppData::instance().setValue(QStringLiteral("JWT"), QString());
    Platform::setCurrent(PlatformKind::other);
    messenger_ = std::make_unique<LocalBinaryMessenger>();
    // The module gets one side of the messenger as its default; tests drive the other side through
    // hostSide.
    BinaryMessenger::setDefaultMessenger(&messenger_->moduleSide());
}

void ModuleFixture::launch(std::unique_ptr<EKycApp> app) {
    app_ = std::move(app);
    ASSERT_TRUE(app_);
    // Each route change records the toasts that have newly appeared into `toasts`.
    QObject::connect(&navigator(), &Navigator::routesChanged, [this] { recordNewToasts(navigator(), toasts); });
    app_->window().show();
    app_->window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app_->window()));
    ASSERT_TRUE(waitUntil([this] { return console->contains("SET-CONFIG result "); }));
}

void ModuleFixture::dropApp() {
    app_.reset();
    QApplication::processEvents();
}

void ModuleFixture::TearDown() {
    // The app is dropped before the messenger it was given is cleared and destroyed.
    dropApp();
    BinaryMessenger::setDefaultMessenger(nullptr);
    messenger_.reset();
    ToastHelper::setDisplayMsForTesting(0);
    Platform::setCurrent(PlatformKind::other);
    qunsetenv("EKYC_BASE_URL_DEV");
    console.reset();
}

}  // namespace ekyc::test
