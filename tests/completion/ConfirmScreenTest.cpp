// The confirmation card: its links, its two buttons and their events, and "Xác nhận" following the
// final OTP request's busy state.
#include "StepFourFixture.h"

#include <QLabel>

#include "LinkCatcher.h"
#include "components/EKycButtonAction.h"
#include "components/EKycLinkText.h"
#include "ekyc_otp/EKycOtp.h"
#include "step_four/EKycContract.h"
#include "step_four/EKycStepFourConfirm.h"

using namespace ekyc;
using namespace ekyc::test;

// Each test starts with the customer signed in and the confirmation card pushed as a full-screen
// dialog above the services page.
class ConfirmScreen : public StepFourFixture {
protected:
    void SetUp() override {
        StepFourFixture::SetUp();
        signIn();
        navigator().push(new EKycStepFourConfirm(context()), RouteOptions::fullscreenDialogPage());
        ASSERT_TRUE(waitForTop("EKycStepFourConfirm"));
        // Events sent while signing in and opening the card are dropped, so eventNames() holds
        // only what the test's own taps send.
        events.clear();
    }
    void tapLink(const QString& paragraph, const QString& link) {
        auto* text = need<QLabel>(paragraph);
        // A null point means the link was not found in the label's text, and the test stops there.
        const QPoint at = linkPoint(text, link);
        ASSERT_FALSE(at.isNull()) << link.toStdString();
        click(text, at);
    }
    QStringList eventNames() const {
        QStringList names;
        for (const auto& e : events) names << e.name;
        return names;
    }
    // A successful answer to the final OTP request, echoing its path with a leading slash and
    // carrying the session to confirm.
    static nlohmann::json finalOtpAnswer() {
        return {{"status", "SUCCESS"}, {"code", "LEAD-01"}, {"message", "OTP"}, {"path", (QStringLiteral("/") + kFinalOtpPath).toStdString()},
                {"requestId", "r"}, {"data", {{"sessionToConfirmed", "final-session"}, {"jwt", ""}}}};
    }
};

TEST_F(ConfirmScreen, TheLinksOpenTheThreeTermsDocumentsAndEachTimeANewContract) {
    shot("confirm_card");
    LinkCatcher catcher;
    tapLink("declaration2", "payment");
    tapLink("declaration2", "debitCard");
    tapLink("declaration2", "eBanking");
    EXPECT_EQ(catcher.opened,
              (QList<QUrl>{QUrl("https://korvel.vn/tai-lieu/dieu-kien-giao-dich-chung-tai-khoan-thanh-toan.pdf"),
                           QUrl("https://ebanking.korvel.vn/tai-lieu/dieu-kien-giao-dich-chung-the-ghi-no.pdf"),
                           QUrl("https://korvel.vn/dieu-kien-giao-dich-chung-dich-vu-ngan-hang-dien-tu")}));

    // Two visits show that each tap on the contract link pushes a fresh contract page rather than
    // reusing one.
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        // Only console lines printed after this count are searched, so the address line must come
        // from this visit.
        const int printed = int(console->lines().size());
        tapLink("declaration3", "contract");
        ASSERT_TRUE(waitForTop("EKycContract"));
        EXPECT_TRUE(console->lines().mid(printed).join('\n').contains("AAAA: ")) << "a new page fetches the address again";
        click(need("agree"));
        ASSERT_TRUE(waitForTop("EKycStepFourConfirm"));
    }
    // Agreeing pops the contract page each time, so the stack is back to two routes.
    EXPECT_EQ(routeNames(), (QStringList{"EKycStepOne", "EKycStepFourConfirm"}));
}

TEST_F(ConfirmScreen, CancelSendsItsEventAndGoesBackToTheServices) {
    click(need("cancel"));
    ASSERT_TRUE(waitForTop("EKycStepOne"));
    EXPECT_EQ(eventNames(), QStringList{"REGISTER_eKYC_TNC_BACK"});
}

TEST_F(ConfirmScreen, ConfirmShowsTheRequestRunningAndTakesNoSecondPress) {
    script(QStringLiteral("POST"), kFinalOtpPath, finalOtpAnswer(), 200, 1, 800);
    auto* confirm = need<EKycButtonAction>("confirm");
    EXPECT_FALSE(confirm->loading());
    click(confirm);
    // The two further presses come while the request is still running, so they must neither send a
    // second request nor add an event.
    ASSERT_TRUE(waitUntil([&] { return confirm->loading(); }));
    shot("confirm_card_busy");
    click(confirm);
    click(confirm);
    ASSERT_TRUE(waitForTop("EKycOtp"));
    // Gives a late duplicate request time to reach the back end before the count is checked.
    QTest::qWait(100);
    EXPECT_EQ(requestCount(kFinalOtpPath), 1u) << "one final OTP for several presses";
    EXPECT_EQ(routeNames(), (QStringList{"EKycStepOne", "EKycStepFourConfirm", "EKycOtp"}));
    EXPECT_EQ(qobject_cast<EKycOtp*>(top())->type(), EKycOtp::kStepFour);
    EXPECT_EQ(eventNames(), QStringList{"REGISTER_eKYC_TNC_SUCCESS"});
    EXPECT_FALSE(confirm->loading());
}
