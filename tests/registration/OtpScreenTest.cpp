// The OTP screen against the local back end: the code by box position, wrong codes, the countdown
// and the re-sends, the lead dialogs, the resume routing and the step-four mode.
#include "RegistrationFixture.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QTimer>
#include <QUrl>

#include "components/EKycButtonAction.h"
#include "ekyc_otp/EKycOTPNotifier.h"
#include "ekyc_otp/EKycOtp.h"
#include "helpers/ToastHelper.h"
#include "helpers/app_data.h"
#include "platform/LoadingOverlay.h"
#include "step_four/EKycStepFourNotifier.h"
#include "step_one/EKycStepOneNotifier.h"
#include "components/EKycTextButton.h"
#include "support/HostileServer.h"

using namespace ekyc;
using namespace ekyc::test;

namespace {

// The path of the request that sends a code; each re-send posts to it again, so its count is one
// plus the re-sends.
const std::string kRegister = "user-api/lead-auth/public/api/register";
// The toast expected for every failed final confirmation in the hostile-server cases.
const QString kGenericMessage = QStringLiteral("Đã có lỗi xảy ra vui lòng thử lại sau");
const std::string kConfirm = "user-api/lead-auth/public/api/confirmOTP";
// 181 shortened ticks; generous for sanitizer and valgrind runs.
constexpr std::chrono::seconds kCountdownWait{30};

}  // namespace

// Receives the links the module asks the system to open.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL handed to the handler, in the order received.
    QList<QUrl> opened;
public slots:
    // Registered by the name "open" through QDesktopServices::setUrlHandler, so it must stay a
    // slot with that name.
    void open(const QUrl& url) { opened << url; }
};

class OtpScreen : public RegistrationFixture {
protected:
    // The OTP notifier held by the fixture; its counts can still be read after the screen has
    // closed.
    EKycOTPNotifier& otp() { return holder<EKycOTPNotifier>(); }
    EKycButtonAction* confirmButton() { return need<EKycButtonAction>("confirm"); }
};

TEST_F(OtpScreen, TheCodeSentIsTheBoxesByPositionWhateverTheTypingOrder) {
    submitStepOne(uniquePhone(), uniquePid());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "otpBox1") << "the first box takes the focus";

    // Typed out of order: third box first, then the first, the second, the last, the fourth, the fifth.
    const std::pair<int, char> typing[] = {{2, '6'}, {0, '2'}, {1, '4'}, {5, '0'}, {3, '8'}, {4, '9'}};
    // Box indices start at 0, while object names start at otpBox1, so index 1 is otpBox2.
    for (const auto& [box, digit] : typing) typeDigitInOtpBox(box, digit);
    // Read by position, boxes 0 to 5 hold 2, 4, 6, 8, 9, 0, although the typing order was 6, 2, 4,
    // 0, 8, 9.
    EXPECT_EQ(otpBoxes(), "246890");
    EXPECT_EQ(otp().otp(), "246890");
    EXPECT_TRUE(confirmButton()->isActionEnabled());

    // Emptying the second box leaves a gap: not a full code, the button is off.
    click(need<QLineEdit>("otpBox2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    // otpBoxes shows an empty box as an underscore.
    EXPECT_EQ(otpBoxes(), "2_6890");
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "otpBox1") << "an emptied box hands the focus back";
    EXPECT_FALSE(otp().isOtpFull());
    EXPECT_FALSE(confirmButton()->isActionEnabled());

    // Corrections replace the digit of their box.
    typeDigitInOtpBox(1, '4');
    typeDigitInOtpBox(4, '1');
    // Box 1 back to 4 and box 4 from 9 to 1 gives 246810, the code the request must carry.
    EXPECT_EQ(otpBoxes(), "246810");
    shot("otp_typed");
    click(confirmButton());
    waitForTop("EKycStepTwo");
    const auto confirms = requestsTo(kConfirm);
    ASSERT_EQ(confirms.size(), 1u);
    EXPECT_EQ(body(confirms[0])["otp"], "246810");
}

TEST_F(OtpScreen, AWrongCodeEmptiesTheBoxesAndTheFourthClosesTheScreen) {
    submitStepOne(uniquePhone(), uniquePid());
    // Three wrong codes are tolerated; each one raises the count, clears the boxes and leaves the
    // screen open.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        toasts.clear();
        if (attempt == 1) {
            confirmOtp("111111");
        } else {
            // The next code is typed where the last wrong one left the focus, once its toast has gone.
            ASSERT_TRUE(waitUntil([] { return !ToastHelper::isShowing(); }));
            EXPECT_EQ(QApplication::focusWidget()->objectName(), "otpBox1");
            typeKeys("111111");
            EXPECT_EQ(otpBoxes(), "111111");
            ASSERT_TRUE(confirmButton()->isActionEnabled());
            click(confirmButton());
        }
        // Waits for both the count of this attempt and the end of the request, so the checks see
        // the settled state.
        ASSERT_TRUE(waitUntil([&] { return otp().wrongOtpCount() == attempt && !otp().isLoading(); }));
        EXPECT_EQ(toasts, (std::vector<Toast>{{"Mã OTP không chính xác, vui lòng thử lại", true}}));
        EXPECT_EQ(otpBoxes(), "______") << "the boxes show the code that was cleared";
        EXPECT_FALSE(confirmButton()->isActionEnabled());
        EXPECT_EQ(QApplication::focusWidget()->objectName(), "otpBox1");
        if (attempt == 1) shot("otp_wrong_code");
    }
    toasts.clear();
    // The fourth wrong code is still sent, then the screen closes with the limit message after the
    // wrong-code toast, and the count starts again at zero.
    confirmOtp("111111");
    ASSERT_TRUE(waitForTop("EKycStepOne"));
    EXPECT_EQ(routeNames(), QStringList{"EKycStepOne"});
    EXPECT_EQ(otp().wrongOtpCount(), 0);
    EXPECT_EQ(toasts, (std::vector<Toast>{{"Mã OTP không chính xác, vui lòng thử lại", true},
                                          {EKycOTPNotifier::kLimitMessage, true}}));
    EXPECT_EQ(requestsTo(kConfirm).size(), 4u);
}

TEST_F(OtpScreen, TheCountdownGatesTheResendAndTheNewCodeConfirms) {
    // Ticks of 4 ms let the 180-tick countdown run out well within kCountdownWait.
    EKycOtp::setTickMsForTesting(4);
    submitStepOne(uniquePhone(), uniquePid());
    auto* screen = qobject_cast<EKycOtp*>(top());
    ASSERT_TRUE(screen);
    // Kept to show later that the re-send brings a new session.
    const QString firstSession = holder<EKycStepOneNotifier>().sessionToConfirmed();

    // Before it runs out the link does nothing.
    click(need("resend"));
    EXPECT_FALSE(screen->isExpired());
    // Still one request: the one that submitting step one sent.
    EXPECT_EQ(requestsTo(kRegister).size(), 1u);

    // 180 ticks show 180 down to 0; the next one turns the link on. The state is read right after
    // each tick (this connection runs after the screen's own), so a busy machine cannot skip one.
    std::vector<std::pair<int, bool>> afterTicks;
    auto* ticker = screen->findChild<QTimer*>(QStringLiteral("countdownTimer"));
    ASSERT_TRUE(ticker);
    QObject::connect(ticker, &QTimer::timeout, screen,
                     [&] { afterTicks.emplace_back(screen->countdown(), screen->isExpired()); });
    ASSERT_TRUE(waitUntil([&] { return screen->isExpired(); }, kCountdownWait));
    ASSERT_GE(afterTicks.size(), 2u);
    // The last tick shows 0 and expired, and the tick before it shows 0 but not yet expired, so
    // expiry comes one tick after the display reaches 0.
    EXPECT_EQ(afterTicks.back(), std::make_pair(0, true));
    EXPECT_EQ(afterTicks[afterTicks.size() - 2], std::make_pair(0, false));
    EXPECT_EQ(need<QLabel>("countdown")->text(), " 0 ");
    EXPECT_EQ(need<EKycTextButton>("resend")->color(), QColor(0x00, 0xA6, 0x51)) << "the brand colour once expired";
    shot("otp_expired");

    // Back to one-second ticks so the new countdown does not run out during the rest of the test.
    EKycOtp::setTickMsForTesting(1000);
    click(need("resend"));
    EXPECT_FALSE(screen->isExpired());
    // The re-send restarts the countdown at 180 and clears expiry at once, before the request
    // answers.
    EXPECT_EQ(screen->countdown(), 180);
    ASSERT_TRUE(waitUntil([&] { return requestsTo(kRegister).size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return holder<EKycStepOneNotifier>().sessionToConfirmed() != firstSession; }))
        << "the re-sent code belongs to the new session";
    EXPECT_EQ(otp().resendOtpCount(), 1);

    confirmOtp(QString::fromLatin1(kTestOtp));
    waitForTop("EKycStepTwo");
    // The confirmation carries the session of the re-sent code.
    EXPECT_EQ(body(requestsTo(kConfirm).at(0))["sessionToConfirmed"],
              holder<EKycStepOneNotifier>().sessionToConfirmed().toStdString());
}

TEST_F(OtpScreen, TheFourthResendClosesTheScreenWithoutSending) {
    EKycOtp::setTickMsForTesting(2);
    submitStepOne(uniquePhone(), uniquePid());
    auto* screen = qobject_cast<EKycOtp*>(top());
    ASSERT_TRUE(screen);
    // Three re-sends, each with its own request, bring the total to 2, 3 and then 4 with the first
    // one.
    for (int resend = 1; resend <= 3; ++resend) {
        ASSERT_TRUE(waitUntil([&] { return screen->isExpired(); }, kCountdownWait));
        click(need("resend"));
        ASSERT_TRUE(waitUntil([&] { return requestsTo(kRegister).size() == size_t(1 + resend); }));
    }
    ASSERT_TRUE(waitUntil([&] { return screen->isExpired() && !ToastHelper::isShowing(); }, kCountdownWait));
    toasts.clear();
    click(need("resend"));
    ASSERT_TRUE(waitForTop("EKycStepOne"));
    EXPECT_EQ(toasts, (std::vector<Toast>{{EKycOTPNotifier::kLimitMessage, true}}));
    // The fourth press counts as a re-send but sends nothing: the request count stays at four.
    EXPECT_EQ(otp().resendOtpCount(), 4);
    EXPECT_EQ(requestsTo(kRegister).size(), 4u);

    // "Quay lại" on a later visit starts the counts again.
    click(need("submit"));
    waitForTop("EKycOtp");
    click(need("back"));
    waitForTop("EKycStepOne");
    EXPECT_EQ(otp().resendOtpCount(), 0);
    EXPECT_EQ(otp().wrongOtpCount(), 0);
}

// The counts belong to the lead: re-sends spent on one lead's code are not another lead's.
TEST_F(OtpScreen, AnotherLeadHasItsOwnResends) {
    EKycOtp::setTickMsForTesting(2);
    submitStepOne(uniquePhone(), uniquePid());
    // Takes the number of requests so far and waits until there is one more.
    auto resend = [&](size_t sentBefore) {
        auto* screen = qobject_cast<EKycOtp*>(top());
        ASSERT_TRUE(screen);
        ASSERT_TRUE(waitUntil([&] { return screen->isExpired() && !ToastHelper::isShowing(); }, kCountdownWait));
        click(need("resend"));
        ASSERT_TRUE(waitUntil([&] { return requestsTo(kRegister).size() == sentBefore + 1; }));
    };
    // Three re-sends for the first lead: a fourth would hit the limit.
    for (size_t sent = 1; sent <= 3; ++sent) resend(sent);
    confirmOtp(QString::fromLatin1(kTestOtp));
    ASSERT_TRUE(waitForTop("EKycStepTwo"));
    EXPECT_EQ(otp().resendOtpCount(), 3);

    while (navigator().routes().size() > 1) navigator().pop();
    ASSERT_TRUE(waitForTop("EKycStepOne"));
    // Clears the journal, so the new lead's submit is request 1 and resend(1) waits for request 2.
    backend().reset();
    replaceText(need("phoneField"), uniquePhone());
    replaceText(need("idField"), uniquePid());
    click(need("submit"));
    ASSERT_TRUE(waitForTop("EKycOtp"));
    EXPECT_EQ(otp().resendOtpCount(), 0);
    resend(1);
    // A fourth re-send in all still keeps the screen, because the count belongs to the lead.
    EXPECT_EQ(top()->objectName(), "EKycOtp") << "the first re-send of this lead";
    EXPECT_EQ(otp().resendOtpCount(), 1);
}

TEST_F(OtpScreen, AnExistingCustomerWithTheAppIsToldToUseIt) {
    // A bank customer: the OTP goes to the phone core banking holds (LEAD-09), shown in bold.
    submitStepOne(uniquePhone(), "048088009999");
    auto* explanation = need<QLabel>("explanation");
    EXPECT_EQ(explanation->textFormat(), Qt::RichText);
    EXPECT_TRUE(explanation->text().contains("<b>090****456</b>")) << explanation->text().toStdString();
    shot("otp_lead09");

    confirmOtp(QString::fromLatin1(kTestOtp));
    // For this lead a correct code opens a dialog instead of step two.
    ASSERT_TRUE(waitForTop("alert_dialog_lead_04"));
    const QStringList shown = labelTexts();
    EXPECT_TRUE(shown.contains("Quý khách đã sở hữu tài khoản Korvel Zuv, vui lòng đăng nhập Korvel Zuv để thực hiện "
                               "mở tài khoản mới."));
    EXPECT_TRUE(shown.contains("Trường hợp quên thông tin, Quý khách vui lòng liên hệ hotline " +
                               EKycOTPNotifier::kHotline + " hoặc ra chi nhánh gần nhất để được hỗ trợ."));
    shot("otp_lead04_dialog");
    // action0 is the dialog's first button; pressing it returns to the OTP screen.
    click(need<QAbstractButton>("action0"));
    waitForTop("EKycOtp");
    EXPECT_EQ(AppData::instance().getValue<QString>("JWT"), QString()) << "no token for this lead";
    // Focus goes back to the first box after the dialog.
    EXPECT_EQ(QApplication::focusWidget(), find("otpBox1")) << "the emptied code is typed again from the first box";
}

TEST_F(OtpScreen, ACompletedLeadIsSentToTheMobileApp) {
    LinkCatcher catcher;
    // Sends every https link the module opens to the catcher's open slot, so no browser starts;
    // the handler is removed at the end.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    submitStepOne(uniquePhone(), uniquePid());
    // A success answer with code LEAD-05 and null data.
    backend().scriptAnswer({{"path", "/" + kConfirm},
                            {"body", nlohmann::json{{"status", "SUCCESS"},
                                                    {"code", "LEAD-05"},
                                                    {"message", "Quý khách đã mở tài khoản thành công."},
                                                    {"path", "/" + kConfirm},
                                                    {"data", nullptr}}
                                         .dump()}});
    confirmOtp(QString::fromLatin1(kTestOtp));
    ASSERT_TRUE(waitForTop("alert_dialog_lead_05"));
    const QStringList shown = labelTexts();
    EXPECT_TRUE(shown.contains("Quý khách đã mở tài khoản thành công.")) << shown.join("|").toStdString();
    click(need<QAbstractButton>("action0"));
    waitForTop("EKycOtp");
    // Pressing the dialog's button opens kAppLink exactly once.
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl(EKycOTPNotifier::kAppLink)});
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

TEST_F(OtpScreen, AConfirmedLeadResumesAtItsLastStepInPlaceOfTheOtpScreen) {
    // Back to step one, submit again, and confirm with the back end answering `data`.
    auto reconfirmWithAnswer = [&](const nlohmann::json& data) {
        // The system back action leaves the page the lead resumed at.
        QTest::keyClick(window(), Qt::Key_Escape);
        waitForTop("EKycStepOne");
        click(need("submit"));
        waitForTop("EKycOtp");
        backend().scriptAnswer({{"path", "/" + kConfirm},
                                {"body", nlohmann::json{{"status", "SUCCESS"},
                                                        {"code", "00"},
                                                        {"message", ""},
                                                        {"path", "/" + kConfirm},
                                                        {"data", data}}
                                             .dump()}});
        confirmOtp(QString::fromLatin1(kTestOtp));
    };
    // The back end's lead left after the liveness check (last step 3-3).
    submitStepOne("0912345678", "079090001234");
    confirmOtp(QString::fromLatin1(kTestOtp));
    ASSERT_TRUE(waitForTop("EKycStepFourPointOne"));
    // The resumed page takes the OTP screen's place on the stack rather than going above it.
    EXPECT_EQ(routeNames(), (QStringList{"EKycStepOne", "EKycStepFourPointOne"}));
    ASSERT_TRUE(waitUntil([&] { return holder<EKycStepFourNotifier>().isFourPointOneLoaded(); }));
    // No loading overlay once the step-four data has loaded.
    ASSERT_FALSE(app().window().loadingOverlay().isShowing());
    shot("resumed_at_personal_details");

    // A special-number lead goes back to the account-number screen with its last step.
    reconfirmWithAnswer({{"jwt", "T-2"}, {"lastStep", "3-3"}, {"type", " special "}});
    ASSERT_TRUE(waitForTop("EKycStepTwo"));
    EXPECT_EQ(routeNames(), (QStringList{"EKycStepOne", "EKycStepTwo"}));

    // A last step the table does not know keeps the OTP screen.
    reconfirmWithAnswer({{"jwt", "T-3"}, {"lastStep", "4-3"}});
    ASSERT_TRUE(waitUntil([&] { return AppData::instance().getValue<QString>("JWT") == QString("T-3"); }));
    ASSERT_TRUE(waitUntil([&] { return !otp().isLoading(); }));
    EXPECT_EQ(routeNames(), (QStringList{"EKycStepOne", "EKycOtp"}));
}

TEST_F(OtpScreen, TheStepFourModeConfirmsTheContractAndOpensTheSuccessScreenAbove) {
    // The step-four endpoints are the private ones, not the public confirmOTP used earlier; they
    // keep the leading slash for scriptAnswer, and substr(1) drops it for requestsTo.
    const std::string finalConfirm = "/user-api/lead-auth/private/api/confirmOTP";
    const std::string finalRequest = "/user-api/lead-auth/private/api/registerOTP";
    EKycOtp::setTickMsForTesting(2);
    // The step-four screen confirms the session held by the step-one notifier.
    holder<EKycStepOneNotifier>().setSessionToConfirmed("FINAL-1");
    // Pushed straight above step one in kStepFour mode with code LEAD-01.
    navigator().push(new EKycOtp(context(), EKycOtp::kStepFour, "LEAD-01"));
    waitForTop("EKycOtp");
    auto* screen = qobject_cast<EKycOtp*>(top());
    ASSERT_TRUE(screen);

    // A re-send asks for a new final code and takes its session.
    backend().scriptAnswer({{"path", finalRequest},
                            {"body", R"({"status":"SUCCESS","code":"00","message":"","data":{"sessionToConfirmed":"FINAL-2"}})"}});
    ASSERT_TRUE(waitUntil([&] { return screen->isExpired(); }, kCountdownWait));
    click(need("resend"));
    ASSERT_TRUE(waitUntil([&] { return holder<EKycStepOneNotifier>().sessionToConfirmed() == "FINAL-2"; }));
    // The re-send is recorded as the last event.
    EXPECT_TRUE(waitUntil([&] {
        return !events.empty() && events.back().name == "REGISTER_eKYC_CONFIRM_OTP_RESEND";
    }));

    backend().scriptAnswer({{"path", finalConfirm},
                            {"body", R"({"status":"SUCCESS","code":"00","message":"","path":"/x","data":{"cif":"C1"}})"}});
    confirmOtp("135790");
    ASSERT_TRUE(waitForTop("EKycSuccess"));
    EXPECT_EQ(routeNames(), (QStringList{"EKycStepOne", "EKycOtp", "EKycSuccess"}));
    EXPECT_TRUE(console->contains("Step four confirm OTP"));
    const auto confirms = requestsTo(finalConfirm.substr(1));
    ASSERT_EQ(confirms.size(), 1u);
    // The body carries FINAL-2, the session from the re-send, not FINAL-1.
    EXPECT_EQ(body(confirms[0]), (nlohmann::json{{"sessionToConfirmed", "FINAL-2"}, {"otp", "135790"}}));
    EXPECT_EQ(events.back().name, "REGISTER_eKYC_CONFIRM_OTP");
    EXPECT_EQ(otp().otp(), "135790") << "the code stays after a step-four answer";
}

// The account is opened whatever the answer leaves out of what nothing reads: the customer learns so.
TEST_F(OtpScreen, AnOpenedAccountReachesTheSuccessPageWithoutPathOrRequestId) {
    const std::string finalConfirm = "/user-api/lead-auth/private/api/confirmOTP";
    // One answer leaves out path, the other sets path and requestId to null; both must reach the
    // success page and show the account number.
    const char* const answers[] = {
        R"({"status":"SUCCESS","code":"00","message":"Mở tài khoản thành công","requestId":"r-7",)"
        R"("data":{"accountNumber":"0912345678"}})",
        R"({"status":"SUCCESS","code":"00","message":"Mở tài khoản thành công","path":null,"requestId":null,)"
        R"("data":{"accountNumber":"0912345678"}})",
    };
    holder<EKycStepOneNotifier>().setSessionToConfirmed("FINAL-1");
    navigator().push(new EKycOtp(context(), EKycOtp::kStepFour, "LEAD-01"));
    ASSERT_TRUE(waitForTop("EKycOtp"));
    // The code is typed only once: it stays after each answer, so each round only presses confirm.
    click(need<QLineEdit>(QStringLiteral("otpBox1")));
    typeKeys("135790");
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        backend().scriptAnswer({{"path", finalConfirm}, {"body", answer}});
        click(confirmButton());
        ASSERT_TRUE(waitForTop("EKycSuccess"));
        EXPECT_EQ(routeNames(), (QStringList{"EKycStepOne", "EKycOtp", "EKycSuccess"}));
        EXPECT_TRUE(labelTexts().contains("0912345678")) << labelTexts().join("|").toStdString();
        // Pops the success page to return to the OTP screen, and waits for loading to end before
        // the next round.
        navigator().pop();
        ASSERT_TRUE(waitForTop("EKycOtp"));
        ASSERT_TRUE(waitUntil([&] { return !otp().isLoading(); }));
    }
}

TEST_F(OtpScreen, AFinalConfirmationThatFailsTellsTheCustomerAndStays) {
    // A short transfer timeout lets the silence case fail well within the eight-second wait.
    qputenv("EKYC_TRANSFER_TIMEOUT_MS", "400");
    // Builds a behaviour that reads one request, then sends the status line, the headers with a
    // Content-Length matching the body, and the body.
    const auto answer = [](std::string statusLine, std::string headers, std::string body) {
        return [=](HostileConnection& c) {
            if (c.readRequest())
                c.send(answerHead(statusLine, headers + "Content-Length: " + std::to_string(body.size()) + "\r\n") + body);
        };
    };
    const std::string json = "Content-Type: application/json\r\n";
    struct Case {
        const char* name;
        HostileServer::Behaviour server;
    };
    // Each failure must end in exactly one generic toast and one request, with the OTP screen
    // still on top.
    const Case cases[] = {
        {"connection reset", [](HostileConnection& c) { if (c.readRequest()) c.reset(); }},
        {"redirect to another host", answer("302 Found", "Location: https://elsewhere.example/\r\n", "")},
        {"HTML error page", answer("500 Internal Server Error", "Content-Type: text/html\r\n", "<html>Oops</html>")},
        {"broken JSON", answer("200 OK", json, R"({"status":"SUCC)")},
        {"wrong types", answer("200 OK", json, R"({"status":17,"code":"00","message":"","data":{}})")},
        {"silence", [](HostileConnection& c) { if (c.readRequest()) c.pause(10'000); }},
    };
    holder<EKycStepOneNotifier>().setSessionToConfirmed("FINAL-1");
    navigator().push(new EKycOtp(context(), EKycOtp::kStepFour, "LEAD-01"));
    ASSERT_TRUE(waitForTop("EKycOtp"));
    click(need<QLineEdit>(QStringLiteral("otpBox1")));
    typeKeys("135790");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case; EKYC_BASE_URL_DEV is set to its base before the press.
        HostileServer server(c.server);
        qputenv("EKYC_BASE_URL_DEV", server.base().toUtf8());
        toasts.clear();
        // Waits for the previous case's request to finish before pressing again.
        ASSERT_TRUE(waitUntil([&] { return !otp().isLoading(); }));
        click(confirmButton());
        EXPECT_TRUE(waitUntil([&] {
            // Exactly one matching toast: a second one would mean the failure was reported twice.
            return std::count(toasts.begin(), toasts.end(), Toast{kGenericMessage, false}) == 1;
        }, std::chrono::seconds(8))) << ::testing::PrintToString(toasts);
        EXPECT_EQ(server.requests(), 1);
        EXPECT_EQ(routeNames().back(), "EKycOtp");
    }
    // Clears the short timeout so later tests use the default.
    qunsetenv("EKYC_TRANSFER_TIMEOUT_MS");
}

#include "OtpScreenTest.moc"
