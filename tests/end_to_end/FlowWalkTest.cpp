// The whole flow on screen, as a customer walks it: registration, the OTP, the account number, the
// identity document, the liveness video, personal details, services, the confirmation with the
// contract, the final OTP and the success page, whose answer the host receives exactly.
#include "FlowFixture.h"

#include <QRegularExpression>
#include <algorithm>

#include "apis/ApiHelper.h"
#include "step_four/EKycStepFourNotifier.h"
#include "success/EKycSuccess.h"

using namespace ekyc;
using namespace ekyc::test;

class FlowWalk : public FlowFixture {};

TEST_F(FlowWalk, ANewCustomerOpensAnAccountAndTheHostReceivesTheFinalAnswer) {
    const QString phone = uniquePhone();
    walkRegistration(phone, uniquePid());
    walkAccountNumber();
    walkDocument();
    walkLiveness();
    walkPersonalDetails();
    walkServices();
    walkConfirmationAndContract();
    // A lead that already holds the customer's e-mail: the success page reads it again.
    const QString leadEmail = QStringLiteral("chi.tran@korvel.vn");
    const std::string leadPath = "user-api/lead-auth/private/api/get-lead";
    nlohmann::json leadRead = nlohmann::json::parse(await(ApiHelper().get(QString::fromStdString(leadPath))).bodyBytes.toStdString());
    leadRead["data"]["email"] = leadEmail.toStdString();
    backend().scriptAnswer({{"method", "GET"}, {"path", "/" + leadPath}, {"body", leadRead.dump()}});
    walkFinalOtp();

    auto* success = qobject_cast<EKycSuccess*>(top());
    ASSERT_TRUE(success);
    page("success");
    tap(need("login"));
    ASSERT_TRUE(waitUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results.front(), success->finishResponseModel().toJsonString());
    EXPECT_EQ(success->finishResponseModel().status, "SUCCESS");
    EXPECT_FALSE(success->finishResponseModel().data.accountNumber.isEmpty());
    // The success event waits for a fresh read of the lead.
    EXPECT_TRUE(waitUntil([&] {
        return std::any_of(events.begin(), events.end(), [](const HostEvent& e) { return e.name == "REGISTER_eKYC_SUCCESS"; });
    }));

    // Nothing on the console, the host's own lines included, tells who the customer is.
    const auto& lead = holder<EKycStepFourNotifier>().leadInfoResponseModel41().data;
    const std::pair<const char*, QString> personalData[] = {
        {"phone number", phone},
        {"full name", lead.fullName},
        {"birth date", lead.dob},
        {"permanent address", lead.residentialAddress},
        {"current address", lead.currentAddress},
        {"ward", lead.residentialWard},
        {"e-mail typed", QStringLiteral("an.nguyen@korvel.vn")},
        {"e-mail of the lead", leadEmail},
    };
    for (const auto& [kind, value] : personalData) {
        EXPECT_FALSE(value.isEmpty()) << kind;
        EXPECT_EQ(console->lines().filter(value).join('\n').toStdString(), "") << kind;
    }
    const QString printed = console->joined();
    EXPECT_TRUE(printed.contains(R"("email":"***")")) << "the lead with its e-mail was read and printed";
    EXPECT_TRUE(printed.contains("[host] success: ")) << "the host's lines are on the same console";
    const QRegularExpression base64Run(QStringLiteral("[A-Za-z0-9+/]{256,}"));
    EXPECT_FALSE(base64Run.match(printed).hasMatch()) << "no image or other long base64 value";
}
