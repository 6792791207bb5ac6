// The whole flow on screen, as a customer walks it: registration, the OTP, the account number, the
// identity document, the liveness video, personal details, services, the confirmation with the
// contract, the final OTP and the success page, whose answer the host receives exactly.
#include "FlowFixture.h"

#include "success/EKycSuccess.h"

using namespace ekyc;
using namespace ekyc::test;

class FlowWalk : public FlowFixture {};

TEST_F(FlowWalk, ANewCustomerOpensAnAccountAndTheHostReceivesTheFinalAnswer) {
    walkRegistration(uniquePhone(), uniquePid());
    walkAccountNumber();
    walkDocument();
    walkLiveness();
    walkPersonalDetails();
    walkServices();
    walkConfirmationAndContract();
    walkFinalOtp();

    auto* success = qobject_cast<EKycSuccess*>(top());
    ASSERT_TRUE(success);
    page("success");
    tap(need("login"));
    ASSERT_TRUE(waitUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results.front(), success->finishResponseModel().toJsonString());
    EXPECT_EQ(success->finishResponseModel().status, "SUCCESS");
    EXPECT_FALSE(success->finishResponseModel().data.accountNumber.isEmpty());
    QStringList names;
    for (const auto& e : events) names << e.name;
    EXPECT_TRUE(names.contains("REGISTER_eKYC_SUCCESS")) << names.join(' ').toStdString();
}
