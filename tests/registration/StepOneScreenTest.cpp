// Step one on screen: the fields' checks, registration and its routing by lead status, the
// change-phone dialog and the back action.
#include "RegistrationFixture.h"
#include "WidgetTestUtil.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>

#include "components/EKycButtonAction.h"
#include "components/EKycTextInput.h"
#include "helpers/app_config.h"
#include "helpers/app_data.h"
#include "platform/Platform.h"
#include "step_one/EKycStepOneNotifier.h"
#include "support/HostileServer.h"

using namespace ekyc;
using namespace ekyc::test;

namespace {

QString shownError(QWidget* field) {
    for (QLabel* label : field->findChildren<QLabel*>(QStringLiteral("error")))
        if (label->isVisible()) return label->text();
    return {};
}

}  // namespace

class StepOneScreen : public RegistrationFixture {};

TEST_F(StepOneScreen, ChecksThePhoneAndIdentityNumbersBeforeRegistering) {
    EXPECT_EQ(routeNames(), QStringList{"EKycStepOne"});
    EXPECT_EQ(holder<EKycStepOneNotifier>().partnerCode(), "KORVEL_PARTNER");
    shot("step_one");

    // Nine digits, then leaving the field: the phone error, and nothing is sent.
    typeInto(need("phoneField"), "091234567");
    click(top(), QPoint(5, top()->height() - 5));
    EXPECT_EQ(shownError(need("phoneField")), EKycStepOneNotifier::kPhoneError);
    click(need("submit"));
    EXPECT_EQ(shownError(need("phoneField")), EKycStepOneNotifier::kPhoneError);
    shot("step_one_phone_error");

    // The tenth digit clears it; an eleventh is not taken.
    typeInto(need("phoneField"), "85");
    EXPECT_EQ(holder<EKycStepOneNotifier>().phoneNumber(), "0912345678");
    EXPECT_EQ(shownError(need("phoneField")), "");

    // Ten or eleven characters of identity number do not pass.
    typeInto(need("idField"), "0790900012");
    click(need("submit"));
    EXPECT_EQ(shownError(need("idField")), "Số CMND không đúng định dạng");
    // The field keeps the focus, and its border turns red at once.
    auto* idInput = need("idField")->findChild<EKycTextInput*>();
    ASSERT_TRUE(idInput);
    EXPECT_TRUE(idInput->hasFocus());
    EXPECT_TRUE(near(shownColor(idInput, {0, idInput->height() / 2}), QColor(0xE1, 0x07, 0x00), 20));
    shot("step_one_id_error");
    EXPECT_TRUE(requestsTo("user-api/lead-auth/public/api/register").empty());
}

TEST_F(StepOneScreen, RegistrationOpensTheOtpScreenAndTheCodeLeadsToStepTwo) {
    const QString phone = uniquePhone(), pid = uniquePid();
    submitStepOne(phone, pid);
    EXPECT_EQ(routeNames(), (QStringList{"EKycStepOne", "EKycOtp"}));
    const auto registers = requestsTo("user-api/lead-auth/public/api/register");
    ASSERT_EQ(registers.size(), 1u);
    EXPECT_EQ(body(registers[0]),
              (nlohmann::json{{"phone", phone.toStdString()}, {"pid", pid.toStdString()}, {"channel", "MOBILE_YQM/android"},
                              {"partnerCode", "KORVEL_PARTNER"}}));
    EXPECT_EQ(AppData::instance().getValue<QString>("JWT"), QString()) << "no token before the OTP";
    EXPECT_EQ(need<QLabel>("explanation")->text(),
              "Mã OTP đã được gửi về số điện thoại " + phone + " Vui lòng nhập để tiếp tục");
    shot("otp_lead01");

    confirmOtp("246810");
    waitForTop("EKycStepTwo");
    EXPECT_EQ(routeNames(), (QStringList{"EKycStepOne", "EKycStepTwo"})) << "the OTP screen is replaced";
    EXPECT_FALSE(AppData::instance().getValue<QString>("JWT").value_or("").isEmpty());
    QStringList names;
    for (const auto& e : events) names << e.name;
    EXPECT_EQ(names, (QStringList{"REGISTER_eKYC_ACCOUNT_INPUT", "REGISTER_eKYC_OTP"}));
    EXPECT_EQ(events[0].text, R"({"dataArray": []})");
}

TEST_F(StepOneScreen, ARegistrationLostOnTheWayTellsTheCustomerAndSendsItOnce) {
    HostileServer server([](HostileConnection& c) {
        if (c.readRequest()) c.reset();
    });
    qputenv("EKYC_BASE_URL_DEV", server.base().toUtf8());
    submitStepOne(uniquePhone(), uniquePid(), "EKycStepOne");
    EXPECT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts, (std::vector<Toast>{{"Đã có lỗi xảy ra vui lòng thử lại sau", false}}));
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(routeNames(), QStringList{"EKycStepOne"});
}

TEST_F(StepOneScreen, TheSecondTapOfADoubleTapDoesNotReachTheOtpScreen) {
    typeInto(need("phoneField"), uniquePhone());
    typeInto(need("idField"), uniquePid());
    const QPoint at = tapThroughWindow(need("submit"));
    ASSERT_TRUE(waitForTop("EKycOtp"));
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "otpBox1");
    secondTapOfADoubleTap(at);
    EXPECT_EQ(routeNames(), (QStringList{"EKycStepOne", "EKycOtp"}));
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "otpBox1") << "the code is typed at once";
    typeKeys("2468");
    EXPECT_EQ(otpBoxes(), "2468__");

    // A tap of its own, however soon, is the customer's.
    tapThroughWindow(need("otpBox3"));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "otpBox3");
}

TEST_F(StepOneScreen, AnotherPhoneForAKnownDocumentAsksToMoveTheRecord) {
    const QString pid = uniquePid(), first = uniquePhone(), second = uniquePhone();
    submitStepOne(first, pid);
    click(need("back"));  // "Quay lại" on the OTP screen
    waitForTop("EKycStepOne");

    // The same document with another phone: LEAD-02 and the dialog.
    replaceText(need("phoneField"), second);
    EXPECT_EQ(holder<EKycStepOneNotifier>().phoneNumber(), second);
    click(need("submit"));
    ASSERT_TRUE(waitForTop("alert_dialog_lead_02"));
    const QString masked = first.left(3) + "****" + first.right(3);
    const QStringList shown = labelTexts();
    EXPECT_TRUE(shown.contains("Thông báo"));
    EXPECT_TRUE(shown.contains("Quý khách đã có bản ghi trước đó với số điện thoại " + masked +
                               ", quý khách có chắc muốn thay đổi số điện thoại không?"))
        << shown.join(" | ").toStdString();
    shot("lead02_dialog");

    // Keeping the old phone only closes the dialog.
    click(need<QAbstractButton>("action1"));
    waitForTop("EKycStepOne");
    EXPECT_TRUE(requestsTo("user-api/lead-auth/public/api/update-phone").empty());

    // The new phone moves the record and sends the code to it.
    click(need("submit"));
    ASSERT_TRUE(waitForTop("alert_dialog_lead_02"));
    click(need<QAbstractButton>("action0"));
    waitForTop("EKycOtp");
    const auto moves = requestsTo("user-api/lead-auth/public/api/update-phone");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(body(moves[0])["phone"], second.toStdString());
    EXPECT_EQ(routeNames(), (QStringList{"EKycStepOne", "EKycOtp"}));
}

TEST_F(StepOneScreen, TheBackActionAsksAnIosHostAndClosesElsewhereAtOnce) {
    struct Case {
        const char* name;
        PlatformKind os;
        std::function<QVariant()> answer;
        bool asksHost;
        bool closes;
    };
    const Case cases[] = {
        {"iOS, answer \"true\"", PlatformKind::ios, [] { return QVariant(QStringLiteral("true")); }, true, true},
        {"iOS, answer \"false\"", PlatformKind::ios, [] { return QVariant(QStringLiteral("false")); }, true, false},
        {"iOS, answer boolean true", PlatformKind::ios, [] { return QVariant(true); }, true, false},
        {"iOS, host error", PlatformKind::ios,
         []() -> QVariant { throw PlatformException(QStringLiteral("busy"), QStringLiteral("not now")); }, true, false},
        {"Android", PlatformKind::android, [] { return QVariant(QStringLiteral("false")); }, false, true},
        {"desktop", PlatformKind::other, [] { return QVariant(QStringLiteral("false")); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::setCurrent(c.os);
        closeAnswer = c.answer;
        closeRequests.clear();
        moduleClosed = 0;
        click(need("back"));
        if (c.asksHost) {
            ASSERT_TRUE(waitUntil([&] { return closeRequests.size() == 1; }));
            EXPECT_EQ(closeRequests[0].toMap(), (QVariantMap{{"data", "EKyc Closing"}}));
        }
        waitUntil([&] { return moduleClosed > 0; }, std::chrono::milliseconds(c.closes ? 3000 : 200));
        EXPECT_EQ(moduleClosed, c.closes ? 1 : 0);
        if (!c.asksHost) {
            EXPECT_TRUE(closeRequests.empty());
        }
        EXPECT_EQ(routeNames(), QStringList{"EKycStepOne"});
    }

    // The system back key on the first screen is the same action.
    Platform::setCurrent(PlatformKind::ios);
    closeAnswer = [] { return QVariant(QStringLiteral("true")); };
    closeRequests.clear();
    moduleClosed = 0;
    QTest::keyClick(window(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return moduleClosed == 1; }));
    EXPECT_EQ(closeRequests.size(), 1u);
}

TEST_F(StepOneScreen, AnswersWithoutAnOtpRouteByToken) {
    const std::string path = "/user-api/lead-auth/public/api/register";
    auto script = [&](const char* code, const char* jwt) {
        backend().scriptAnswer({{"path", path},
                                {"body", nlohmann::json{{"status", "SUCCESS"},
                                                        {"code", code},
                                                        {"message", ""},
                                                        {"data", {{"jwt", jwt}, {"sessionToConfirmed", "S-1"}}}}
                                             .dump()}});
    };
    // Another code without a token: nothing happens and nothing is said.
    script("LEAD-03", "");
    submitStepOne(uniquePhone(), uniquePid(), "EKycStepOne");
    ASSERT_TRUE(waitUntil([&] { return !holder<EKycStepOneNotifier>().isLoading(); }));
    EXPECT_EQ(routeNames(), QStringList{"EKycStepOne"});
    EXPECT_TRUE(toasts.empty());

    // With a token: it is kept and the account-number screen opens with an empty last step.
    script("LEAD-03", "TOKEN-1");
    click(need("submit"));
    waitForTop("EKycStepTwo");
    EXPECT_EQ(AppData::instance().getValue<QString>("JWT"), QString("TOKEN-1"));
    EXPECT_EQ(holder<EKycStepOneNotifier>().sessionToConfirmed(), "S-1");

    // A refused registration: the server's message in red, and the customer stays.
    click(need("back"));
    waitForTop("EKycStepOne");
    backend().scriptAnswer({{"path", path},
                            {"body", R"({"status":"FAIL","code":"LEAD-400","message":"Hồ sơ bị khóa","data":{}})"}});
    toasts.clear();
    click(need("submit"));
    ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts.front(), (Toast{"Hồ sơ bị khóa", true}));
    EXPECT_EQ(routeNames(), QStringList{"EKycStepOne"});

    // A failing back end: the generic toasts, the busy state ends, the customer stays.
    backend().scriptAnswer({{"path", path}, {"status", 500}, {"body", R"({"status":"FAIL","message":"x"})"}});
    toasts.clear();
    click(need("submit"));
    ASSERT_TRUE(waitUntil([&] { return toasts.size() == 2; }));
    EXPECT_EQ(toasts[0], (Toast{"Đã có lỗi xảy ra vui lòng thử lại sau", true}));
    EXPECT_EQ(toasts[1], (Toast{"Đã có lỗi xảy ra vui lòng thử lại sau", false}));
    ASSERT_TRUE(waitUntil([&] { return !holder<EKycStepOneNotifier>().isLoading(); }));
    EXPECT_TRUE(need<EKycButtonAction>("submit")->isEnabled());
    EXPECT_FALSE(need<EKycButtonAction>("submit")->loading());
}

TEST_F(StepOneScreen, WithoutAPartnerCodeFromTheHostRegistrationsSendAnEmptyOne) {
    restartApp(QStringLiteral(R"({"env":"dev"})"));
    EXPECT_EQ(holder<EKycStepOneNotifier>().partnerCode(), "");
    submitStepOne(uniquePhone(), uniquePid());
    EXPECT_EQ(body(requestsTo("user-api/lead-auth/public/api/register").at(0))["partnerCode"], "");

    // An answer that is not a configuration is printed and changes nothing; step one still works.
    restartApp(QStringLiteral(R"({"env":"dev","partner_code":7})"));
    EXPECT_TRUE(console->contains("SET-CONFIG result "));
    EXPECT_EQ(holder<EKycStepOneNotifier>().partnerCode(), "");
    EXPECT_EQ(routeNames(), QStringList{"EKycStepOne"});
    EXPECT_TRUE(need("submit"));
}

// The fields stay put while the holder changes: Tab reaches the next field even when leaving the
// first one shows its error, and a dialog hands the focus back to the field that had it, with the
// caret where it was (no selection a key would replace).
TEST_F(StepOneScreen, TabAndDialogsLeaveTheFocusWhereTheCustomerPutIt) {
    const QString pid = uniquePid(), first = uniquePhone(), second = uniquePhone();
    auto* phone = need("phoneField")->findChild<QLineEdit*>();
    auto* id = need("idField")->findChild<QLineEdit*>();

    typeInto(need("phoneField"), first.left(9));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(shownError(need("phoneField")), EKycStepOneNotifier::kPhoneError) << "leaving the field checked it";
    EXPECT_EQ(QApplication::focusWidget(), id);
    typeKeys(QStringLiteral("0791"));
    EXPECT_EQ(id->text(), "0791");
    EXPECT_EQ(need("phoneField")->findChild<QLineEdit*>(), phone) << "the same field, not a new one";

    // A record under another phone: the LEAD-02 dialog over the page, then back to the document number.
    replaceText(need("phoneField"), first);
    replaceText(need("idField"), pid);
    click(need("submit"));
    ASSERT_TRUE(waitForTop("EKycOtp"));
    click(need("back"));
    ASSERT_TRUE(waitForTop("EKycStepOne"));
    replaceText(need("phoneField"), second);
    typeInto(need("idField"), {});
    click(need("submit"));
    ASSERT_TRUE(waitForTop("alert_dialog_lead_02"));
    click(need<QAbstractButton>("action1"));
    ASSERT_TRUE(waitForTop("EKycStepOne"));
    EXPECT_EQ(QApplication::focusWidget(), id);
    EXPECT_FALSE(id->hasSelectedText());
    EXPECT_EQ(id->cursorPosition(), pid.size());
    QTest::keyClick(id, Qt::Key_Backspace);
    EXPECT_EQ(id->text(), pid.left(pid.size() - 1)) << "a key edits the number instead of replacing it";
    EXPECT_EQ(phone->text(), second);
}

// An input method's composition (a pre-edit, then its commit) goes on across a notification of
// the field's holder: the field is neither replaced nor given the holder's text meanwhile.
TEST_F(StepOneScreen, ACompositionInAFieldSurvivesANotification) {
    auto& notifier = holder<EKycStepOneNotifier>();
    auto* id = need("idField")->findChild<EKycTextInput*>();
    typeInto(need("idField"), "0791");

    QInputMethodEvent preedit(QStringLiteral("23"), {});
    QApplication::sendEvent(id, &preedit);
    ASSERT_TRUE(id->isComposing());
    notifier.validatePhoneNumber();         // another field's error: a notification of the holder
    notifier.setIdNumber("079100000001");   // and a text of its own while the customer composes
    QApplication::processEvents();
    EXPECT_EQ(need("idField")->findChild<EKycTextInput*>(), id);
    EXPECT_EQ(QApplication::focusWidget(), id);
    EXPECT_TRUE(id->isComposing());
    EXPECT_EQ(id->text(), "0791");

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("23"));
    QApplication::sendEvent(id, &commit);
    EXPECT_FALSE(id->isComposing());
    EXPECT_EQ(id->text(), "079123");
    EXPECT_EQ(notifier.idNumber(), "079123");
    // Once the composition is over, the holder's text shows again.
    notifier.setIdNumber("079100000001");
    EXPECT_EQ(id->text(), "079100000001");
}
