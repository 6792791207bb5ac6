// What the back end's final answer says of the opened account: the account number of a lead that
// moved to a new phone, and the branch the customer chose on the services page.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BackendCalls.h"
#include "support/BackendProcess.h"

namespace ekyc::test {
namespace {

using Json = nlohmann::ordered_json;

// The document on record with the phone 0912345678, left after its face video; its account is that
// phone number.
constexpr const char* kRecordedPid = "079090001234";

class FinalAnswerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 has the system pick a free port, which httpBase then reports; every test starts
        // its own back end, so no lead carries over between tests.
        backend_ = std::make_unique<BackendProcess>(QStringList{"--port", "0", "--otp", kTestOtp});
        // Failing here ends SetUp before calls_ is made, and gtest then skips the test body.
        ASSERT_TRUE(backend_->isRunning());
        calls_ = std::make_unique<BackendCalls>(backend_->httpBase());
    }

    // The customer chooses "Sử dụng SĐT mới" after "LEAD-02" and confirms the new phone.
    void moveToNewPhone(const std::string& phone, const std::string& pid) {
        // Clearing the token makes this a public registration, not one sent as whoever signed in
        // last.
        calls_->setToken("");
        // Registering the recorded document with another phone is expected to answer LEAD-02, the
        // point where the customer may take the new phone.
        const Answer other = calls_->post("user-api/lead-auth/public/api/register",
                                          Json{{"phone", phone}, {"pid", pid}, {"channel", "MOBILE_YQM/android"},
                                               {"partnerCode", "P"}});
        ASSERT_EQ(other.code(), "LEAD-02") << other.body.dump();
        // A failed ASSERT above returns from this helper only, so the calling test goes on and its
        // later checks report as well.
        calls_->signIn(phone, pid, true);
    }

    // Members are destroyed in reverse order, so calls_ goes before the process it talks to.
    std::unique_ptr<BackendProcess> backend_;
    std::unique_ptr<BackendCalls> calls_;
};

// The recorded lead's account number is its phone, so after moving it to a new phone, both
// leadInfo and the final answer must show the new phone as the account number.
TEST_F(FinalAnswerTest, AnAccountNumberedAfterThePhoneMovesToTheNewPhone) {
    moveToNewPhone("0987111222", kRecordedPid);
    EXPECT_EQ(calls_->get("user-api/lead-auth/private/api/leadInfo").data()["accountNumber"], "0987111222");

    // An empty object is the card part of the final call, meaning no card is asked for.
    const Answer finished = calls_->finish(Json::object(), calls_->aBranch());
    ASSERT_EQ(finished.code(), "00") << finished.body.dump();
    EXPECT_EQ(finished.data()["accountNumber"], "0987111222");
}

// A special number chosen before the move must survive it, not be replaced by the new phone.
TEST_F(FinalAnswerTest, AChosenSpecialNumberStaysWithANewPhone) {
    calls_->signIn("0934000888", "036200088888");
    // The first offer in the "vip7" list of the search for suffix 6868 becomes the chosen account.
    const Answer offers = calls_->post("user-api/lead-auth/private/api/search/special-account",
                                       Json{{"range", "7-9"}, {"suffix", "6868"}, {"isPhone", false}});
    const std::string special = offers.data()["vip7"][0]["account"];
    ASSERT_EQ(calls_->post("user-api/lead-auth/private/api/select/special-account",
                           Json{{"accountNumber", special}, {"isPhone", false}})
                  .code(),
              "00");

    moveToNewPhone("0987111333", "036200088888");
    const Answer finished = calls_->finish(Json::object(), calls_->aBranch());
    ASSERT_EQ(finished.code(), "00") << finished.body.dump();
    EXPECT_EQ(finished.data()["accountNumber"], special);
}

// `name` names the test case; `atHome` matters only when `card` is set.
struct CardChoice {
    const char* name;
    bool card, atHome;
};

// Makes gtest print the case's name rather than its raw bytes.
void PrintTo(const CardChoice& c, std::ostream* out) { *out << c.name; }

// Reuses the fixture's SetUp, so each choice gets a fresh back end.
class ChosenBranchTest : public FinalAnswerTest, public testing::WithParamInterface<CardChoice> {};

TEST_P(ChosenBranchTest, IsInTheFinalAnswer) {
    const CardChoice& choice = GetParam();
    calls_->signIn("0934000999", "036200099991");
    ASSERT_EQ(calls_->post("user-api/lead-auth/private/api/select/special-account",
                           Json{{"accountNumber", "0934000999"}, {"isPhone", true}})
                  .code(),
              "00");
    const Json branch = calls_->aBranch();
    Json card = Json::object();
    // The home delivery address copies the lead's residential address codes, so it is one the back
    // end already holds.
    if (choice.card) {
        const Json lead = calls_->get("user-api/lead-auth/private/api/get-lead").data();
        card = Json{{"isRegisterCard", true},
                    {"isReceiveAtHome", choice.atHome},
                    {"cardRegister", "VISA_DEBIT_CLASSIC"},
                    {"receiveAtHomeProvince", lead["residentialProvince"]},
                    {"receiveAtHomeProvinceCode", lead["residentialProvinceCode"]},
                    {"receiveAtHomeDistrict", lead["residentialDistrict"]},
                    {"receiveAtHomeDistrictCode", lead["residentialDistrictCode"]},
                    {"receiveAtHomeWards", lead["residentialWard"]},
                    {"receiveAtHomeWardsCode", lead["residentialWardCode"]},
                    {"receiveAtHomeDetail", "Số 5 ngõ 12 Láng Hạ"}};
    }
    const Answer finished = calls_->finish(card, branch);
    ASSERT_EQ(finished.code(), "00") << finished.body.dump();
    EXPECT_EQ(finished.data()["addressBranch"], branch["branchAddress"]);
    // The card address is empty unless a card is sent home. For CardAtTheBranch, true && false
    // gives false, so an empty address is expected.
    EXPECT_EQ(finished.data()["addressReceiveCard"].get<std::string>().empty(), !(choice.card && choice.atHome));
}

// The lambda gives names such as Choices/ChosenBranchTest.IsInTheFinalAnswer/CardAtHome.
INSTANTIATE_TEST_SUITE_P(Choices, ChosenBranchTest,
                         testing::Values(CardChoice{"NoCard", false, false}, CardChoice{"CardAtHome", true, true},
                                         CardChoice{"CardAtTheBranch", true, false}),
                         [](const testing::TestParamInfo<CardChoice>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ekyc::test
