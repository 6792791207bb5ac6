// Answers that arrive after the customer has left the screen that asked: nothing they would have
// done happens (no page, no toast, no stored token or counter), and the busy state still ends.
#include "RegistrationFixture.h"

#include "ekyc_otp/EKycOTPNotifier.h"
#include "helpers/app_data.h"
#include "step_two/EKycStepTwoNotifier.h"
#include "step_two/account_list/EKycAccountList.h"

using namespace ekyc;
using namespace ekyc::test;

namespace {

const std::string kConfirm = "user-api/lead-auth/public/api/confirmOTP";
const std::string kSearch = "user-api/lead-auth/private/api/search/special-account";
const std::string kSelect = "user-api/lead-auth/private/api/select/special-account";
constexpr int kLateMs = 1500;

std::string envelope(const std::string& path, const std::string& status, const std::string& code,
                     const std::string& message, const nlohmann::json& data) {
    return nlohmann::json{{"status", status}, {"code", code}, {"message", message}, {"path", "/" + path},
                          {"requestId", "late"}, {"data", data}}
        .dump();
}

}  // namespace

class LateAnswer : public RegistrationFixture {
protected:
    QStringList eventNames() const {
        QStringList names;
        for (const auto& e : events) names << e.name;
        return names;
    }
    void pressBack() { QTest::keyClick(window(), Qt::Key_Escape); }
};

TEST_F(LateAnswer, AnOtpConfirmationAnsweredAfterLeavingTheScreenChangesNothing) {
    struct Case {
        const char* name;
        std::string answer;
    };
    const Case cases[] = {
        {"accepted", envelope(kConfirm, "SUCCESS", "LEAD-01", "Thành công", {{"jwt", "late-token"}, {"lastStep", ""}, {"type", ""}})},
        {"refused", envelope(kConfirm, "FAIL", "OTP-01", "Mã OTP không chính xác", nullptr)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        submitStepOne(uniquePhone(), uniquePid());
        auto& otp = holder<EKycOTPNotifier>();
        backend().scriptAnswer({{"path", "/" + kConfirm}, {"delayMs", kLateMs}, {"body", c.answer}});
        confirmOtp(QString::fromLatin1(kTestOtp));
        ASSERT_TRUE(waitUntil([&] { return otp.isLoading(); }));
        events.clear();
        toasts.clear();

        pressBack();
        ASSERT_TRUE(waitForTop("EKycStepOne"));
        ASSERT_TRUE(waitUntil([&] { return !otp.isLoading(); }, std::chrono::seconds(10))) << "the busy state ends";
        ASSERT_EQ(requestsTo(kConfirm).size(), 1u);
        QTest::qWait(50);

        EXPECT_EQ(routeNames(), QStringList{"EKycStepOne"});
        EXPECT_TRUE(toasts.empty()) << toasts.front();
        EXPECT_TRUE(eventNames().isEmpty()) << eventNames().join(' ').toStdString();
        EXPECT_EQ(AppData::instance().getValue<QString>("JWT"), QString());
        EXPECT_EQ(otp.wrongOtpCount(), 0);
        backend().reset();
    }
}

TEST_F(LateAnswer, AnAccountSelectionAnsweredAfterLeavingStepTwoOpensNothing) {
    reachStepTwo(uniquePhone(), uniquePid());
    auto& stepTwo = holder<EKycStepTwoNotifier>();
    typeInto(need("tailField"), "6868");
    click(need("search"));
    ASSERT_TRUE(waitUntil([&] { return find("offer:6868") != nullptr; }));

    backend().scriptAnswer({{"path", "/" + kSelect}, {"delayMs", kLateMs},
                            {"body", envelope(kSelect, "SUCCESS", "00", "", nlohmann::json::object())}});
    click(need<EKycAccountListButton>("select", need("offer:6868")));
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
