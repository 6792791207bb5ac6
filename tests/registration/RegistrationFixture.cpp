#include "RegistrationFixture.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "apis/ApiHelper.h"
#include "ekyc_otp/EKycOTPNotifier.h"
#include "ekyc_otp/EKycOtp.h"
#include "helpers/ToastHelper.h"
#include "helpers/app_data.h"
#include "platform/MethodChannel.h"
#include "platform/Platform.h"
#include "step_one/EKycStepOneNotifier.h"
#include "step_two/EKycStepTwoNotifier.h"

namespace ekyc::test {

void RegistrationFixture::SetUpTestSuite() {
    backend_ = std::make_unique<BackendProcess>(QStringList{"--port", "0", "--otp", kTestOtp});
}

void RegistrationFixture::TearDownTestSuite() { backend_.reset(); }

void RegistrationFixture::SetUp() {
    ASSERT_TRUE(backend_ && backend_->isRunning());
    backend_->reset();
    console = std::make_unique<ConsoleCapture>();
    ToastHelper::setDisplayMsForTesting(150);
    EKycOtp::setTickMsForTesting(0);
    qputenv("EKYC_BASE_URL_DEV", backend_->httpBase().toUtf8());
    AppData::instance().setValue(QStringLiteral("JWT"), QString());
    Platform::setCurrent(PlatformKind::other);

    messenger_ = std::make_unique<LocalBinaryMessenger>();
    BinaryMessenger::setDefaultMessenger(&messenger_->moduleSide());
    configAnswer = QStringLiteral(R"({"partner_code":"KORVEL_PARTNER","color":"#00A651","env":"dev",)"
                                  R"("logo_ratio":3,"logo":"%1media/partner-logo.png"})")
                       .arg(backend_->httpBase());
    installHost(messenger_->hostSide());
    startApp();
}

void RegistrationFixture::installHost(BinaryMessenger& host) {
    MethodChannel(QStringLiteral("config"), &host).setMethodCallHandler([this](const MethodCall&) -> QVariant {
        return configAnswer;
    });
    MethodChannel(QStringLiteral("event"), &host).setMethodCallHandler([this](const MethodCall& call) -> QVariant {
        events.push_back({call.method, call.arguments.toString()});
        return {};
    });
    MethodChannel(QStringLiteral("success"), &host).setMethodCallHandler([this](const MethodCall& call) -> QVariant {
        successes.push_back(call.arguments);
        return successAnswer();
    });
    MethodChannel(QStringLiteral("close"), &host).setMethodCallHandler([this](const MethodCall& call) -> QVariant {
        closeRequests.push_back(call.arguments);
        return closeAnswer();
    });
}

std::unique_ptr<EKycApp> RegistrationFixture::makeApp() {
    return std::make_unique<EKycApp>(std::vector<CameraDescription>{});
}

void RegistrationFixture::startApp() {
    app_ = makeApp();
    ASSERT_TRUE(app_);
    app_->setCloseHandler([this] { ++moduleClosed; });
    QObject::connect(&navigator(), &Navigator::routesChanged, [this] { recordNewToasts(navigator(), toasts); });
    app_->window().show();
    app_->window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app_->window()));
    ASSERT_TRUE(waitUntil([this] { return console->contains("SET-CONFIG result "); }));
    QApplication::processEvents();
}

void RegistrationFixture::restartApp(const QString& config) {
    configAnswer = config;
    app_.reset();
    QApplication::processEvents();
    console.reset();  // one capture at a time: the old one's end would stop the new one
    console = std::make_unique<ConsoleCapture>();
    startApp();
}

void RegistrationFixture::TearDown() {
    // Let requests still running end before their screens and holders go.
    waitUntil([this] {
        return !holder<EKycStepOneNotifier>().isLoading() && !holder<EKycOTPNotifier>().isLoading() &&
               !holder<EKycStepTwoNotifier>().isLoading() &&
               !holder<EKycStepTwoNotifier>().isLoadingUnselectedAccount() &&
               holder<EKycStepTwoNotifier>().selectingAccountNumber().isEmpty() && !ToastHelper::isShowing() &&
               ApiHelper::requestsInFlight() == 0;
    });
    app_.reset();
    QApplication::processEvents();
    BinaryMessenger::setDefaultMessenger(nullptr);
    messenger_.reset();
    ToastHelper::setDisplayMsForTesting(0);
    EKycOtp::setTickMsForTesting(0);
    Platform::setCurrent(PlatformKind::other);
    qunsetenv("EKYC_BASE_URL_DEV");
    console.reset();
}

QWidget* RegistrationFixture::top() const {
    // Toasts come and go above the pages; the top is the page, dialog or sheet below them.
    const auto& routes = app_->window().navigator().routes();
    for (auto it = routes.rbegin(); it != routes.rend(); ++it)
        if ((*it)->content() && !(*it)->content()->property("toastError").isValid()) return (*it)->content();
    return nullptr;
}

QStringList RegistrationFixture::routeNames() const {
    QStringList names;
    for (Route* route : app_->window().navigator().routes())
        if (route->content() && !route->content()->property("toastError").isValid())
            names << route->content()->objectName();
    return names;
}

bool RegistrationFixture::waitForTop(const QString& name, int ms) {
    const bool ok = waitUntil(
        [&] {
            QWidget* t = top();
            return t && t->objectName() == name;
        },
        std::chrono::milliseconds(ms));
    EXPECT_TRUE(ok) << "top is " << (top() ? top()->objectName().toStdString() : "nothing") << ", not "
                    << name.toStdString();
    QApplication::processEvents();
    return ok;
}

void RegistrationFixture::click(QWidget* widget, QPoint at) {
    ASSERT_TRUE(widget);
    // A toast takes the taps while it shows; the user waits for it to go.
    waitUntil([] { return !ToastHelper::isShowing(); });
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    QApplication::processEvents();
}

void RegistrationFixture::replaceText(QWidget* field, const QString& text) {
    typeInto(field, {});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    typeKeys(text);
}

void RegistrationFixture::tap(QWidget* widget, QPoint at) {
    ASSERT_TRUE(widget);
    if (auto* scroll = top()->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(widget, 0, 80);
    QApplication::processEvents();
    click(widget, at);
}

void RegistrationFixture::enter(QLineEdit* field, const QString& text) {
    ASSERT_TRUE(field);
    tap(field);
    field->selectAll();
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(field, &typed);
    QApplication::processEvents();
}

void RegistrationFixture::typeKeys(const QString& text) {
    // Keys go where the focus is, as from a keyboard.
    for (QChar c : text) {
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QApplication::processEvents();
    }
}

void RegistrationFixture::typeInto(QWidget* field, const QString& text) {
    ASSERT_TRUE(field);
    QLineEdit* edit = qobject_cast<QLineEdit*>(field);
    if (!edit) edit = field->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    click(edit);
    ASSERT_TRUE(waitUntil([] { return QApplication::focusWidget() != nullptr; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    typeKeys(text);
}


void RegistrationFixture::typeDigitInOtpBox(int box, char digit) {
    click(need<QLineEdit>(QStringLiteral("otpBox%1").arg(box + 1)));
    QTest::keyClick(QApplication::focusWidget(), digit);
    QApplication::processEvents();
}

QString RegistrationFixture::otpBoxes() const {
    QString shown;
    for (int i = 1; i <= 6; ++i) {
        auto* box = find<QLineEdit>(QStringLiteral("otpBox%1").arg(i));
        shown += !box ? QStringLiteral("?") : box->text().isEmpty() ? QStringLiteral("_") : box->text();
    }
    return shown;
}

void RegistrationFixture::submitStepOne(const QString& phone, const QString& pid, const QString& expectTop) {
    typeInto(need(QStringLiteral("phoneField")), phone);
    typeInto(need(QStringLiteral("idField")), pid);
    click(need(QStringLiteral("submit")));
    waitForTop(expectTop);
}

void RegistrationFixture::confirmOtp(const QString& code) {
    click(need<QLineEdit>(QStringLiteral("otpBox1")));
    typeKeys(code);
    click(need(QStringLiteral("confirm")));
}

void RegistrationFixture::reachStepTwo(const QString& phone, const QString& pid) {
    submitStepOne(phone, pid);
    confirmOtp(QString::fromLatin1(kTestOtp));
    waitForTop(QStringLiteral("EKycStepTwo"));
}

std::vector<nlohmann::json> RegistrationFixture::requestsTo(const std::string& path) const {
    std::vector<nlohmann::json> found;
    for (const auto& entry : backend_->journal()) {
        std::string target = entry["target"].get<std::string>();
        while (!target.empty() && target[0] == '/') target.erase(0, 1);
        if (target == path) found.push_back(entry);
    }
    return found;
}

nlohmann::json RegistrationFixture::body(const nlohmann::json& entry) {
    return nlohmann::json::parse(entry["body"].get<std::string>());
}

QStringList RegistrationFixture::labelTexts() const {
    QStringList texts;
    for (QLabel* label : top()->findChildren<QLabel*>()) texts << label->text();
    return texts;
}

QString RegistrationFixture::uniquePid() {
    static int next = 10'000'000;
    return QStringLiteral("0791") + QString::number(next++);
}

QString RegistrationFixture::uniquePhone() {
    static int next = 30'000'000;
    return QStringLiteral("09") + QString::number(next++);
}

void RegistrationFixture::scrollToEnd() {
    if (auto* scroll = top()->findChild<QScrollArea*>()) {
        QApplication::processEvents();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }
}

QString RegistrationFixture::shot(const QString& name) {
    QApplication::processEvents();
    return saveScreenshot(window(), name);
}

}  // namespace ekyc::test
