// Wrong OTP codes count in a row: the code that is finally accepted at registration ends the run, so
// the final OTP, on the same visit, starts again with its own three wrong codes.
#include "FlowFixture.h"

#include "ekyc_otp/EKycOTPNotifier.h"

using namespace ekyc;
using namespace ekyc::test;

namespace {

const std::string kFinalConfirm = "user-api/lead-auth/private/api/confirmOTP";
const Toast kWrongCode{QStringLiteral("Mã OTP không chính xác, vui lòng thử lại"), true};

}  // namespace

class WrongCodesWalk : public FlowFixture {
protected:
    EKycOTPNotifier& otp() { return holder<EKycOTPNotifier>(); }
    // Waits until the OTP holder has taken the answer to a confirmation.
    bool answered(int wrongCodes) {
        return waitUntil([&] { return otp().wrongOtpCount() == wrongCodes && !otp().isLoading(); });
    }
};

TEST_F(WrongCodesWalk, AnAcceptedCodeEndsTheRunSoTheFinalOtpAllowsItsOwnThreeWrongCodes) {
    walkName = QStringLiteral("wrong_codes");
    QString phone, pid;
    prepareLead(QStringLiteral("4-2"), false, phone, pid);
    submitStepOne(phone, pid);
    ASSERT_TRUE(waitForTop("EKycOtp"));
    for (int wrong = 1; wrong <= 3; ++wrong) {
        SCOPED_TRACE(wrong);
        confirmOtp(QStringLiteral("111111"));
        ASSERT_TRUE(answered(wrong));
        ASSERT_EQ(routeNames().back().toStdString(), "EKycOtp");
    }
    confirmOtp(QString::fromLatin1(kTestOtp));
    ASSERT_TRUE(waitForTop("EKycStepFourPointTwo"));
    EXPECT_EQ(otp().wrongOtpCount(), 0);

    walkServices();
    click(need("confirm"));
    ASSERT_TRUE(waitForTop("EKycOtp"));
    page("final_otp");
    toasts.clear();
    confirmOtp(QStringLiteral("111111"));
    // A step-four answer leaves the code in the boxes: each press sends it again.
    for (int wrong = 1; wrong <= 3; ++wrong) {
        SCOPED_TRACE(wrong);
        if (wrong > 1) click(need("confirm"));
        ASSERT_TRUE(waitUntil([&] { return requestsTo(kFinalConfirm).size() == size_t(wrong) && !otp().isLoading(); }));
        ASSERT_EQ(routeNames().back().toStdString(), "EKycOtp") << "wrong codes in a row at the final OTP: " << wrong;
        EXPECT_EQ(otp().wrongOtpCount(), wrong);
    }
    page("final_otp_third_wrong_code");
    click(need("confirm"));
    ASSERT_TRUE(waitForTop("EKycStepFourConfirm"));
    EXPECT_EQ(otp().wrongOtpCount(), 0);
    EXPECT_EQ(requestsTo(kFinalConfirm).size(), 4u);
    EXPECT_EQ(toasts, (std::vector<Toast>{kWrongCode, kWrongCode, kWrongCode, kWrongCode,
                                          {EKycOTPNotifier::kLimitMessage, true}}));
}
