/*
 * Launches the registration module inside a test the way a host app would, with the test playing
 * the host on four message channels and recording what the module sends on them. SetUp builds the
 * configuration reply, installs the channel handlers on the host side and only then starts the
 * app, so the first configuration request finds a handler waiting. The handlers read the fixture's
 * fields when each call arrives, which lets a test change configAnswer, successAnswer or
 * closeAnswer before the call is made. The remaining helpers drive screens with real mouse, key
 * and input-method events, and TearDown waits for any work still running to settle.
 */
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
#include "platform/MethodChannel.h"
#include "step_one/EKycStepOneNotifier.h"
#include "step_two/EKycStepTwoNotifier.h"

namespace ekyc::test {

void RegistrationFixture::SetUp() {
    ASSERT_NO_FATAL_FAILURE(ModuleFixture::SetUp());
    // The OTP tick is set here and again after the base TearDown, so a test that changes it cannot
    // carry its value into the next test.
    EKycOtp::setTickMsForTesting(0);
    // %1 is filled with the test backend's HTTP base, so the partner logo URL in the reply
    // resolves against that backend.
    configAnswer = QStringLiteral(R"({"partner_code":"KORVEL_PARTNER","color":"#00A651","env":"dev",)"
                                  R"("logo_ratio":3,"logo":"%1media/partner-logo.png"})")
                       .arg(backend().httpBase());
    installHost(hostSide());
    startApp();
}

void RegistrationFixture::installHost(BinaryMessenger& host) {
    // Each handler captures this, so configAnswer is read when a call arrives; restartApp sets a
    // new value before relaunching, and the new app receives it.
    MethodChannel(QStringLiteral("config"), &host).setMethodCallHandler([this](const MethodCall&) -> QVariant {
        return configAnswer;
    });
    // Stores the method name with the arguments turned into a string, and returns an empty reply.
    MethodChannel(QStringLiteral("event"), &host).setMethodCallHandler([this](const MethodCall& call) -> QVariant {
        events.push_back({call.method, call.arguments.toString()});
        return {};
    });
    // The reply comes from successAnswer and closeAnswer, which a test may swap out after the
    // arguments have been recorded.
    MethodChannel(QStringLiteral("success"), &host).setMethodCallHandler([this](const MethodCall& call) -> QVariant {
        successes.push_back(call.arguments);
        return successAnswer();
    });
    MethodChannel(QStringLiteral("close"), &host).setMethodCallHandler([this](const MethodCall& call) -> QVariant {
        closeRequests.push_back(call.arguments);
        return closeAnswer();
    });
}

// The default app is built with no cameras; a subclass may override this to supply its own.
std::unique_ptr<EKycApp> RegistrationFixture::makeApp() {
    return std::make_unique<EKycApp>(std::vector<CameraDescription>{});
}

void RegistrationFixture::startApp() {
    std::unique_ptr<EKycApp> app = makeApp();
    ASSERT_TRUE(app);
    // Counts each time the module asks to close, so tests can check that it closed and how often.
    app->setCloseHandler([this] { ++moduleClosed; });
    ASSERT_NO_FATAL_FAILURE(launch(std::move(app)));
    // Runs queued events so that work the app schedules on start has begun before the test
    // continues.
    QApplication::processEvents();
}

void RegistrationFixture::restartApp(const QString& config) {
    configAnswer = config;
    dropApp();
    console.reset();  // one capture at a time: the old one's end would stop the new one
    console = std::make_unique<ConsoleCapture>();
    startApp();
}

void RegistrationFixture::TearDown() {
    // Let requests still running end before their screens and holders go.
    if (hasApp())
        waitUntil([this] {
            // holder<> reads from the running app's providers, so this wait is only reached when
            // hasApp() is true. It waits until no request is loading, no account number is still
            // being selected, no toast is showing and ApiHelper reports zero requests in flight.
            return !holder<EKycStepOneNotifier>().isLoading() && !holder<EKycOTPNotifier>().isLoading() &&
                   !holder<EKycStepTwoNotifier>().isLoading() &&
                   !holder<EKycStepTwoNotifier>().isLoadingUnselectedAccount() &&
                   holder<EKycStepTwoNotifier>().selectingAccountNumber().isEmpty() && !ToastHelper::isShowing() &&
                   ApiHelper::requestsInFlight() == 0;
        });
    ModuleFixture::TearDown();
    EKycOtp::setTickMsForTesting(0);
}

// typeInto with empty text clicks the box and moves the cursor to its end; Ctrl+A then selects
// everything in the focused widget, so the keys that follow overwrite it.
void RegistrationFixture::replaceText(QWidget* field, const QString& text) {
    typeInto(field, {});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    typeKeys(text);
}

void RegistrationFixture::tap(QWidget* widget, QPoint at) {
    ASSERT_TRUE(widget);
    // Leaves an 80-pixel vertical margin around the widget; with no scroll area on the top page,
    // the widget is clicked where it already is.
    if (auto* scroll = top()->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(widget, 0, 80);
    // Lets the scroll take effect before click() works out where the widget now sits.
    QApplication::processEvents();
    click(widget, at);
}

void RegistrationFixture::enter(QLineEdit* field, const QString& text) {
    ASSERT_TRUE(field);
    tap(field);
    field->selectAll();
    // The text arrives as one commit string, as an input method delivers it, not key by key;
    // selectAll above makes that commit replace the field's contents.
    QInputMethodEvent typed;
    typed.setCommitString(text);
    QApplication::sendEvent(field, &typed);
    QApplication::processEvents();
}

void RegistrationFixture::typeKeys(const QString& text) {
    // Keys go where the focus is, as from a keyboard.
    for (QChar c : text) {
        // Events are processed after every key, so any focus change a key causes has happened
        // before the next key goes to whatever widget then has focus.
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QApplication::processEvents();
    }
}

// field may be the line edit itself or a widget that contains one; the first child line edit is
// used.
void RegistrationFixture::typeInto(QWidget* field, const QString& text) {
    ASSERT_TRUE(field);
    QLineEdit* edit = qobject_cast<QLineEdit*>(field);
    if (!edit) edit = field->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    click(edit);
    ASSERT_TRUE(waitUntil([] { return QApplication::focusWidget() != nullptr; }));
    // End puts the cursor after the existing text, so typing appends to it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    typeKeys(text);
}


// box counts from 0 while the object names count from 1: box 0 is "otpBox1".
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

// entry["body"] must hold a string of JSON text; nlohmann throws if it is not a string or does not
// parse.
nlohmann::json RegistrationFixture::body(const nlohmann::json& entry) {
    return nlohmann::json::parse(entry["body"].get<std::string>());
}

QStringList RegistrationFixture::labelTexts() const {
    QStringList texts;
    for (QLabel* label : top()->findChildren<QLabel*>()) texts << label->text();
    return texts;
}

// The static counters give each call in the process a new value: the first PID is "079110000000"
// and the first phone is "0930000000", ten digits and valid under step one's phone rule.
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
        // Events are processed first so the layout has settled and maximum() reflects the current
        // content.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    }
}

}  // namespace ekyc::test
