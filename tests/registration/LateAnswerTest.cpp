// Answers that arrive after the customer has left the screen that asked, or has changed what it
// asked: nothing they would have done happens (no page, no toast, no stored token or counter, no
// offers), and the busy state still ends.
#include "RegistrationFixture.h"

#include "apis/ApiHelper.h"
#include "ekyc_otp/EKycOTPNotifier.h"
#include "helpers/app_data.h"
#include "components/EKycButtonAction.h"
#include "components/EKycDropdownButton.h"
#include "components/EKycRadio.h"
#include "components/EKycTextInput.h"
#include "step_two/EKycStepTwoNotifier.h"
#include "step_two/account_list/EKycAccountList.h"

using namespace ekyc;
using namespace ekyc::test;

namespace {

// Paths as the back end's journal and scripted answers see them, without the leading slash; the
// scripted answers below put "/" in front of each.
const std::string kConfirm = "user-api/lead-auth/public/api/confirmOTP";
const std::string kSearch = "user-api/lead-auth/private/api/search/special-account";
const std::string kSelect = "user-api/lead-auth/private/api/select/special-account";
// The scripted delay in milliseconds: long enough for the test to leave the screen, or change the
// question, while the request is still in flight.
constexpr int kLateMs = 1500;

// Builds a back-end answer body as a JSON string carrying the request's path, so scriptAnswer can
// hand it back as it stands; nullptr as data gives a JSON null data field, as the refused case
// uses.
std::string envelope(const std::string& path, const std::string& status, const std::string& code,
                     const std::string& message, const nlohmann::json& data) {
    return nlohmann::json{{"status", status}, {"code", code}, {"message", message}, {"path", "/" + path},
                          {"requestId", "late"}, {"data", data}}
        .dump();
}

}  // namespace

class LateAnswer : public RegistrationFixture {
protected:
    // Names of the events the fixture recorded since the last clear, in order, so a failing check
    // can print them joined by spaces.
    QStringList eventNames() const {
        QStringList names;
        for (const auto& e : events) names << e.name;
        return names;
    }
    // Escape on the window acts as the system back action, popping the screen on top.
    void pressBack() { QTest::keyClick(window(), Qt::Key_Escape); }
};

TEST_F(LateAnswer, AnOtpConfirmationAnsweredAfterLeavingTheScreenChangesNothing) {
    struct Case {
        const char* name;
        std::string answer;
    };
    // Both kinds of answer must be dropped: the accepted one carries a token that would be stored,
    // and the refused one a wrong-code message that would raise a toast and a count.
    const Case cases[] = {
        {"accepted", envelope(kConfirm, "SUCCESS", "LEAD-01", "Thành công", {{"jwt", "late-token"}, {"lastStep", ""}, {"type", ""}})},
        {"refused", envelope(kConfirm, "FAIL", "OTP-01", "Mã OTP không chính xác", nullptr)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a new lead with a fresh phone and ID.
        submitStepOne(uniquePhone(), uniquePid());
        auto& otp = holder<EKycOTPNotifier>();
        // The answer waits kLateMs, so the request is still pending when the back press comes.
        backend().scriptAnswer({{"path", "/" + kConfirm}, {"delayMs", kLateMs}, {"body", c.answer}});
        confirmOtp(QString::fromLatin1(kTestOtp));
        // Waiting for the busy state before clearing keeps the events and toasts of sending the
        // code out of the checks below.
        ASSERT_TRUE(waitUntil([&] { return otp.isLoading(); }));
        events.clear();
        toasts.clear();

        pressBack();
        ASSERT_TRUE(waitForTop("EKycStepOne"));
        // The busy state must end even though the answer is dropped; ten seconds covers the
        // 1.5-second delay on slow runs.
        ASSERT_TRUE(waitUntil([&] { return !otp.isLoading(); }, std::chrono::seconds(10))) << "the busy state ends";
        // Exactly one confirmation reached the back end, so the answer waited for is the late one.
        ASSERT_EQ(requestsTo(kConfirm).size(), 1u);
        // A short wait lets any queued handling of the answer run before the checks.
        QTest::qWait(50);

        EXPECT_EQ(routeNames(), QStringList{"EKycStepOne"});
        EXPECT_TRUE(toasts.empty()) << toasts.front();
        EXPECT_TRUE(eventNames().isEmpty()) << eventNames().join(' ').toStdString();
        EXPECT_EQ(AppData::instance().getValue<QString>("JWT"), QString());
        EXPECT_EQ(otp.wrongOtpCount(), 0);
        // Clears the journal and scripted answers, so the next case's single-request check counts
        // only its own request.
        backend().reset();
    }
}

TEST_F(LateAnswer, AnAccountSelectionAnsweredAfterLeavingStepTwoOpensNothing) {
    reachStepTwo(uniquePhone(), uniquePid());
    auto& stepTwo = holder<EKycStepTwoNotifier>();
    // A tail of 6868 yields an offer row named offer:6868 once the search answers.
    typeInto(need("tailField"), "6868");
    click(need("search"));
    ASSERT_TRUE(waitUntil([&] { return find("offer:6868") != nullptr; }));

    backend().scriptAnswer({{"path", "/" + kSelect}, {"delayMs", kLateMs},
                            {"body", envelope(kSelect, "SUCCESS", "00", "", nlohmann::json::object())}});
    click(need<EKycAccountListButton>("select", need("offer:6868")));
    // selectingAccountNumber holds the chosen number while the selection is pending; the answer
    // arrives only after the back press.
    ASSERT_TRUE(waitUntil([&] { return stepTwo.selectingAccountNumber() == "6868"; }));
    events.clear();
    toasts.clear();

    pressBack();
    ASSERT_TRUE(waitForTop("EKycStepOne"));
    ASSERT_TRUE(waitUntil([&] { return stepTwo.selectingAccountNumber().isEmpty(); }, std::chrono::seconds(10)))
        << "the selection's busy state ends, so the next visit's buttons work";
    QTest::qWait(50);
    EXPECT_EQ(routeNames(), QStringList{"EKycStepOne"});
    EXPECT_TRUE(toasts.empty()) << toasts.front();
    EXPECT_TRUE(eventNames().isEmpty()) << eventNames().join(' ').toStdString();
}

// An answer is for the question asked: the choice, the tail and the length range as they stood when
// the search was sent. Changing any of them while it runs frees the page at once, and the answer, when
// it comes, offers nothing.
TEST_F(LateAnswer, ATailSearchAnsweredAfterTheQuestionChangedOffersNothingAndKeepsNothingBusy) {
    const QString phone = uniquePhone();
    reachStepTwo(phone, uniquePid());
    auto& stepTwo = holder<EKycStepTwoNotifier>();
    // One offer in the vip3 group with account 368; if it were ever shown, chip0 and accountTable
    // would appear, which each case checks against.
    const std::string offers =
        envelope(kSearch, "SUCCESS", "00", "Thành công",
                 {{"vip3", {{{"account", "368"}, {"onlineFeeAmount", "0"}, {"offlineFeeAmount", "0"}}}}});
    // Each case changes one part of the question after it was sent; tailMode and tail give the
    // state the page must keep once the old answer arrives. Going to the phone choice and back
    // leaves the tail field empty.
    const struct {
        const char* what;
        std::function<void()> change;
        bool tailMode;
        const char* tail;
    } cases[] = {
        {"the phone number chosen", [&] { click(need("radioPhone")); }, false, ""},
        {"the phone number, then the tail again", [&] { click(need("radioPhone")); click(need("radioTail")); }, true, ""},
        {"the tail typed on", [&] { typeInto(need("tailField"), "99"); }, true, "6899"},
        {"another length range", [&] {
             // Picks the third item of the range menu once it opens; the tail itself stays 68.
             auto* range = need<EKycDropDownButton>("range");
             click(range);
             ASSERT_TRUE(waitUntil([&] { return range->menu() != nullptr; }));
             QTest::mouseClick(range->menu(), Qt::LeftButton, {}, range->itemRect(2).center());
         }, true, "68"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts in tail mode with tail 68, since an earlier case may have left the
        // phone choice selected.
        if (!stepTwo.isTailMode()) click(need("radioTail"));
        backend().scriptAnswer({{"path", "/" + kSearch}, {"delayMs", kLateMs}, {"body", offers}});
        replaceText(need("tailField"), "68");
        click(need("search"));
        ASSERT_TRUE(waitUntil([&] { return stepTwo.isLoading(); }));
        events.clear();
        c.change();
        // One pass of the event loop is all it gets: the page must drop the busy state at the
        // change, not on the answer.
        QApplication::processEvents();
        EXPECT_FALSE(stepTwo.isLoading()) << "nothing runs for the question now asked";
        EXPECT_FALSE(need<EKycButtonAction>("search")->loading());

        // No requests in flight means the first answer has been delivered, so the checks below see
        // whatever it did.
        ASSERT_TRUE(waitUntil([] { return ApiHelper::requestsInFlight() == 0; }, std::chrono::seconds(10)))
            << "the answer to the first question comes";
        ASSERT_EQ(requestsTo(kSearch).size(), 1u);
        QApplication::processEvents();
        EXPECT_FALSE(stepTwo.isLoading());
        EXPECT_EQ(stepTwo.isTailMode(), c.tailMode);
        EXPECT_EQ(need<EKycRadio>("radioPhone")->isChecked(), !c.tailMode);
        EXPECT_EQ(need<EKycTextInput>("tailField")->text().toStdString(), c.tail);
        EXPECT_TRUE(stepTwo.lstEKycAccountListModel().empty());
        EXPECT_TRUE(stepTwo.lstEKycStepTwoSelectButtonModel().empty());
        EXPECT_FALSE(find("chip0"));
        EXPECT_FALSE(find("accountTable")) << "no offers under a question they do not answer";
        EXPECT_TRUE(eventNames().isEmpty()) << eventNames().join(' ').toStdString();
        backend().reset();
    }
    shot("step_two_late_search_dropped");
    // The question asked again is answered.
    backend().scriptAnswer({{"path", "/" + kSearch}, {"body", offers}});
    click(need("search"));
    EXPECT_TRUE(waitUntil([&] { return find("chip0") != nullptr; }));
    // The search button now sends the phone choice, not a tail search.
    click(need("radioPhone"));

    // "Tiếp tục" under the phone choice offers the phone number itself.
    click(need("search"));
    ASSERT_TRUE(waitForTop("EKycStepThree"));
    const auto selects = requestsTo(kSelect);
    ASSERT_EQ(selects.size(), 1u);
    // The selection carries the phone number from step one, with isPhone true.
    EXPECT_EQ(body(selects[0]), (nlohmann::json{{"accountNumber", phone.toStdString()}, {"isPhone", true}}));
}
