// The step-four holder's loads against the local back end: the two lead records, the province
// lists, the card offers, the referrer lookup, the success event, and what a failed load leaves.
#include "StepFourFixture.h"

#include <typeindex>

#include "ekyc_otp/EKycOTPNotifier.h"
#include "platform/CallOwner.h"
#include "step_one/EKycStepOneNotifier.h"
#include "step_three/EKycStepThreeNotifier.h"
#include "step_two/EKycStepTwoNotifier.h"
#include "step_two/fee_modal/FeeDetailModalNotifier.h"

using namespace ekyc;
using namespace ekyc::test;
using nlohmann::json;

namespace {

// Every test here starts with the fixture's own set-up and then a sign-in, so the holder's loads
// run as a signed-in lead against the local back end.
class HolderLoadTest : public StepFourFixture {
protected:
    void SetUp() override {
        StepFourFixture::SetUp();
        signIn();
    }
};

TEST_F(HolderLoadTest, TheRootRegistersTheHolderAfterStepTwoAndBeforeStepThree) {
    const std::vector<std::type_index> expected = {typeid(EKycStepOneNotifier), typeid(EKycOTPNotifier),
                                                   typeid(FeeDetailModalNotifier), typeid(EKycStepTwoNotifier),
                                                   typeid(EKycStepFourNotifier), typeid(EKycStepThreeNotifier)};
    // The registration order of the app's providers; only its first six entries are compared, so
    // providers registered after step three's holder do not matter.
    const auto order = app().providers().registrationOrder();
    // Guards the comparison: std::equal reads expected.size() entries from the start of order, so
    // a shorter list must fail here instead.
    ASSERT_GE(order.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), order.begin()));
}

TEST_F(HolderLoadTest, PersonalDetailsComeFromTheLeadWithBothProvinceLists) {
    // The unpatched lead record, whose fields the request model is expected to copy one for one.
    const json lead = answerOf(kLeadPath41)["data"];
    int notifications = 0;
    // Counts every changed signal the holder raises during the load; at least one must reach
    // listeners.
    QObject::connect(&four(), &ChangeNotifier::changed, [&] { ++notifications; });
    load41();
    EXPECT_GE(notifications, 1);
    EXPECT_FALSE(four().isFourPointOneLoading());

    const FourPointOneRequestModel& request = four().fourPointOneRequestModel();
    // Each pair holds a key of the lead record and the request-model member it is copied into, so
    // one loop checks every copy.
    const std::pair<const char*, const QString*> copied[] = {
        {"gender", &request.gender},
        {"residentialProvince", &request.residentialProvince},
        {"residentialProvinceCode", &request.residentialProvinceCode},
        {"residentialDistrictCode", &request.residentialDistrictCode},
        {"residentialWard", &request.residentialWard},
        {"residentialWardCode", &request.residentialWardCode},
        {"residentialAddress", &request.residentialAddress},
        {"currentDistrict", &request.currentDistrict},
        {"currentWardCode", &request.currentWardCode},
        {"currentAddress", &request.currentAddress},
    };
    for (const auto& [member, value] : copied) {
        // An empty value would make the equality below pass trivially, so each copied field must
        // also hold something.
        EXPECT_FALSE(value->isEmpty()) << member;
        EXPECT_EQ(value->toStdString(), lead[member].get<std::string>()) << member;
    }
    EXPECT_TRUE(request.isUseCurAddress);
    EXPECT_TRUE(four().usePermantAddressAsCurrentAddress());
    // A lead without a purpose shows the first one chosen, and sends what it shows.
    EXPECT_EQ(lead["uses"], "");
    EXPECT_EQ(four().selectedUsesIndex(), 0);
    EXPECT_EQ(request.uses, "OTHER");

    // Both province lists are read by the same load: the full one, down to wards, and the one of
    // provinces with branches.
    const auto& provinces = four().provinceInfos();
    ASSERT_FALSE(provinces.empty());
    EXPECT_EQ(provinces.front().provinceName, "Thành phố Hà Nội");
    EXPECT_FALSE(provinces.front().districtsInfos.front().wardsInfos.empty());
    ASSERT_FALSE(four().provinceInfosHasBrannch().empty());
    EXPECT_FALSE(four().provinceInfosHasBrannch().front().branchInfos.empty());
    // Each list is asked for exactly once per load, told apart by the hasBranch query.
    EXPECT_EQ(requestCount(kProvincesPath + "?hasBranch=false"), 1u);
    EXPECT_EQ(requestCount(kProvincesPath + "?hasBranch=true"), 1u);

    // What the lead holds decides the purpose and the address tick; the US question always starts at no.
    scriptLead(kLeadPath41, {{"uses", "CASH_FLOW"}, {"isUseCurAddress", false}, {"isUSCitizen", true}, {"gender", ""}});
    load41();
    // The lead's CASH_FLOW purpose shows as the fifth entry, index 4, and is sent as it stands.
    EXPECT_EQ(four().selectedUsesIndex(), 4);
    EXPECT_FALSE(four().usePermantAddressAsCurrentAddress());
    EXPECT_FALSE(four().fourPointOneRequestModel().isUseCurAddress);
    // The lead says true here, yet the model holds false: the US question is not taken from the
    // lead.
    EXPECT_FALSE(four().fourPointOneRequestModel().isUSCitizen);
    EXPECT_EQ(four().fourPointOneRequestModel().uses, "CASH_FLOW");
    EXPECT_TRUE(four().fourPointOneRequestModel().gender.isEmpty());
}

TEST_F(HolderLoadTest, AFailedLoadEndsWithTheGenericMessageAndNothingLeftRunning) {
    // Each row scripts one failing answer, either for the lead record or for the province list,
    // and names the toasts it must raise, each as a text and a flag.
    const struct {
        const char* what;
        QString path;
        int status;
        std::string body;
        std::vector<Toast> toasts;
    } cases[] = {
        {"refused with the server's words, which stay", kLeadPath41, 500, R"({"status":"FAIL","message":"Hệ thống bận"})",
         {{"Hệ thống bận", true}}},
        {"refused without a body", kLeadPath41, 503, "", {{kGenericMessage, false}}},
        {"answer that is no JSON", kLeadPath41, 200, "<html>", {{kGenericMessage, false}}},
        {"province list refused", kProvincesPath, 502, "", {{kGenericMessage, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        toasts.clear();
        scriptText("GET", c.path, c.body, c.status);
        // A failing province list also fails the personal-details load, as the last row shows.
        await(four().loadLeadInfo41());
        EXPECT_FALSE(four().isFourPointOneLoaded());
        EXPECT_FALSE(four().isFourPointOneLoading());
        EXPECT_TRUE(four().fourPointOneLoadFailed());
        // The result is not asserted: a missing toast shows up in the comparison below instead.
        waitUntil([&] { return toasts.size() >= c.toasts.size(); });
        EXPECT_EQ(toasts, c.toasts);
        // Waits until the toast is gone, so the next row starts with no toast on screen.
        waitUntil([] { return !ToastHelper::isShowing(); });
    }
    // The next load that succeeds clears the failure.
    load41();
    EXPECT_FALSE(four().fourPointOneLoadFailed());
}

TEST_F(HolderLoadTest, AnOlderLoadAnsweringLateChangesNothing) {
    json stale = answerOf(kLeadPath41);
    // Flips the lead's gender: "0" becomes "1" and anything else becomes "0", so the stale answer
    // always differs from the current one.
    const std::string gender = stale["data"]["gender"] == "0" ? "1" : "0";
    stale["data"]["gender"] = gender;
    // The stale answer is delayed by 800 ms, so the older load is still waiting when the newer one
    // finishes.
    script("GET", kLeadPath41, stale, 200, 1, 800);
    const size_t asked = requestCount(kLeadPath41);
    QCoro::Task<void> older = four().loadLeadInfo41();
    // Waits until the older request has reached the back end, so it is truly in flight before the
    // newer load starts.
    ASSERT_TRUE(waitUntil([&] { return requestCount(kLeadPath41) == asked + 1; }));
    QCoro::Task<void> newer = four().loadLeadInfo41();
    await(std::move(newer));
    EXPECT_TRUE(four().isFourPointOneLoaded());
    const QString shown = four().fourPointOneRequestModel().gender;
    // The newer load's gender is shown, not the stale one; with a lead of gender "0" the stale "1"
    // must not appear.
    EXPECT_NE(shown.toStdString(), gender);
    // Its answer is dropped as it comes: the older load unwinds without acting on it.
    EXPECT_THROW(await(std::move(older)), ScreenGone);
    EXPECT_EQ(four().fourPointOneRequestModel().gender, shown);
    EXPECT_TRUE(four().isFourPointOneLoaded());
    EXPECT_FALSE(four().isFourPointOneLoading());
}

TEST_F(HolderLoadTest, ServicesDataFollowTheLeadsAnswers) {
    // Each row patches the lead's services record, loads it and checks the holder against the
    // patched and unpatched record.
    const struct {
        const char* what;
        json patch;
        std::function<void(EKycStepFourNotifier&, const json& lead)> check;
    } cases[] = {
        {"a new lead",
         json::object(),
         [&](EKycStepFourNotifier& h, const json& lead) {
             const FourPointTwoRequestModel& r = h.fourPointTwoRequestModel();
             // The new lead has no user name, so its phone number is proposed and the field stays
             // locked.
             EXPECT_EQ(r.userNameRegisterZuv, phone) << "the phone number is proposed";
             EXPECT_FALSE(h.shouldEnableUserNameRegisterZuv());
             // -1 marks a card question not yet answered; 0 is yes and 1 is no, as the later rows
             // show.
             EXPECT_EQ(h.openPrimeCard(), -1);
             EXPECT_EQ(h.openVirtualCard(), -1);
             EXPECT_EQ(h.receiveCardAt(), 0);
             EXPECT_EQ(r.secretQuestion, "SQM");
             // The lead uses its permanent address as the current one: cards go there.
             EXPECT_EQ(r.receiveAtHomeDetail.toStdString(), lead["residentialAddress"].get<std::string>());
             EXPECT_EQ(r.receiveAtHomeWardsCode.toStdString(), lead["residentialWardCode"].get<std::string>());
             EXPECT_EQ(h.errorEmail(), "Vui lòng nhập địa chỉ email");
         }},
        {"a lead with its own user name, cards answered yes and delivery to the current address",
         {{"isYqmUserNamelExist", true},
          {"userNameRegisterZuv", "an.nguyen"},
          {"isRegisterCard", true},
          {"isRegisterCardVirtual", true},
          {"isUseCurAddress", false},
          {"currentAddress", "Số 9 Trần Phú"},
          {"currentProvince", "Thành phố Hồ Chí Minh"},
          {"currentProvinceCode", "79"},
          {"currentDistrict", "Quận 1"},
          {"currentDistrictCode", "760"},
          {"currentWard", "Phường Bến Nghé"},
          {"currentWardCode", "26740"},
          {"email", "an.nguyen@korvel.vn"}},
         [](EKycStepFourNotifier& h, const json&) {
             const FourPointTwoRequestModel& r = h.fourPointTwoRequestModel();
             EXPECT_EQ(r.userNameRegisterZuv, "an.nguyen");
             // A lead that already has a user name gets the field enabled.
             EXPECT_TRUE(h.shouldEnableUserNameRegisterZuv());
             EXPECT_EQ(h.openPrimeCard(), 0);
             EXPECT_EQ(h.openVirtualCard(), 0);
             // With isUseCurAddress false, delivery to home takes the current address, every part
             // of it, instead of the permanent one.
             EXPECT_EQ(r.receiveAtHomeDetail, "Số 9 Trần Phú");
             EXPECT_EQ(r.receiveAtHomeProvince, "Thành phố Hồ Chí Minh");
             EXPECT_EQ(r.receiveAtHomeProvinceCode, "79");
             EXPECT_EQ(r.receiveAtHomeDistrictCode, "760");
             EXPECT_EQ(r.receiveAtHomeWards, "Phường Bến Nghé");
             EXPECT_EQ(r.receiveAtHomeWardsCode, "26740");
             EXPECT_EQ(h.errorEmail(), "");
         }},
        {"cards answered no, collected at a branch",
         {{"isRegisterCard", false}, {"isRegisterCardVirtual", false}, {"isReceiveAtHome", false},
          {"receiveCardBranchCode", "KV0101"}, {"receiveCardBranchName", "Korvel Bank - Chi nhánh Ba Đình"},
          {"email", "An@korvel.vn"}},
         [](EKycStepFourNotifier& h, const json&) {
             EXPECT_EQ(h.openPrimeCard(), 1);
             EXPECT_EQ(h.openVirtualCard(), 1);
             // Choosing to collect at a branch gives 1; the branch code and name are kept as the
             // lead gave them.
             EXPECT_EQ(h.receiveCardAt(), 1);
             EXPECT_EQ(h.fourPointTwoRequestModel().isReceiveAtHome, false);
             EXPECT_EQ(h.fourPointTwoRequestModel().receiveCardBranchCode, "KV0101");
             EXPECT_EQ(h.fourPointTwoRequestModel().receiveCardBranchName, "Korvel Bank - Chi nhánh Ba Đình");
             EXPECT_EQ(h.errorEmail(), "Địa chỉ email không hợp lệ");
         }},
        {"the partner channel's referrer code",
         {{"daoCode", "19655"}, {"introducer", "1001"}},
         [](EKycStepFourNotifier& h, const json&) {
             // For daoCode 19655 the introducer's code 1001 is shown and sent in its place.
             EXPECT_EQ(h.daoNumber(), "1001");
             EXPECT_EQ(h.fourPointTwoRequestModel().daoCode, "1001");
             // The referrer's name comes from a separate lookup that finishes after the load,
             // hence the wait.
             EXPECT_TRUE(waitUntil([&] { return !h.daoName().isEmpty(); }));
             EXPECT_EQ(h.daoName(), "Nguyễn Thị Thu Hà");
         }},
        {"any other referrer code",
         {{"daoCode", "2045"}, {"introducer", "1001"}},
         [](EKycStepFourNotifier& h, const json&) {
             // Any other daoCode stays as it is, and its own name is looked up.
             EXPECT_EQ(h.daoNumber(), "2045");
             EXPECT_TRUE(waitUntil([&] { return !h.daoName().isEmpty(); }));
             EXPECT_EQ(h.daoName(), "Phạm Quốc Bảo");
         }},
    };
    // Read once before the loop, so every row compares against the record without its patch.
    const json lead = answerOf(kLeadPath42)["data"];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scriptLead(kLeadPath42, c.patch);
        load42();
        EXPECT_FALSE(four().isFourPointTwoLoading());
        c.check(four(), lead);
    }
}

// Each row starts from a holder that holds nothing of an earlier row (as for another lead). A row of a
// second visit plays its first visit before: that visit's offers, then the lead with the same card.
TEST_F(HolderLoadTest, TheLeadsCardStaysWhileOfferedAndOtherwiseTheFirstOfferIsTakenWhicheverAnswerComesLast) {
    const json cardsAnswer = answerOf(kCardsPath);
    // The full offers, the offers without the third card, and an empty offer list.
    json withoutNapas = cardsAnswer;
    withoutNapas["data"]["cards"].erase(2);  // VISA_DEBIT_CLASSIC and VISA_DEBIT_PLATINUM only
    json none = cardsAnswer;
    none["data"]["cards"] = json::array();
    // When the offers answer relative to the lead record, or whether they fail with a 500.
    enum class Offers { beforeTheLead, afterTheLead, failing };
    const struct {
        const char* what;
        const json* firstVisitOffers;  // none: the first visit
        const char* leadCard;
        Offers order;
        const json& offers;
        const char* expected;
    } cases[] = {
        {"offers, then a lead without a card", nullptr, "", Offers::beforeTheLead, cardsAnswer, "VISA_DEBIT_CLASSIC"},
        {"a lead without a card, then offers", nullptr, "", Offers::afterTheLead, cardsAnswer, "VISA_DEBIT_CLASSIC"},
        {"offers, then a lead with its card", nullptr, "NAPAS_DEBIT", Offers::beforeTheLead, cardsAnswer, "NAPAS_DEBIT"},
        {"a lead with its card, then offers", nullptr, "NAPAS_DEBIT", Offers::afterTheLead, cardsAnswer, "NAPAS_DEBIT"},
        {"offers, then a lead with a card offered no more", nullptr, "NAPAS_DEBIT", Offers::beforeTheLead, withoutNapas,
         "VISA_DEBIT_CLASSIC"},
        {"a lead with a card offered no more, then offers", nullptr, "NAPAS_DEBIT", Offers::afterTheLead, withoutNapas,
         "VISA_DEBIT_CLASSIC"},
        {"no offers at all", nullptr, "", Offers::beforeTheLead, none, ""},
        {"a second visit: the lead, then offers that hold its card again", &withoutNapas, "NAPAS_DEBIT",
         Offers::afterTheLead, cardsAnswer, "NAPAS_DEBIT"},
        {"a second visit whose offers fail", &cardsAnswer, "NAPAS_DEBIT", Offers::failing, none, "NAPAS_DEBIT"},
    };
    // The screen asks for both at once: offers that answer after the lead were asked before it answered.
    auto visit = [&](const json& offers, const char* leadCard, Offers order) {
        if (order == Offers::failing) scriptText("GET", kCardsPath, "", 500);
        else script("GET", kCardsPath, offers, 200, 1, order == Offers::afterTheLead ? 2000 : 0);
        // The offers read is started before the lead's load in every order, as the screen does.
        QCoro::Task<void> offersRead = four().getListCards();
        if (order == Offers::beforeTheLead) await(std::move(offersRead));
        scriptLead(kLeadPath42, {{"cardRegister", leadCard}});
        load42();
        if (order == Offers::afterTheLead) {
            // Proves the order really holds: the lead has loaded while the offers are still
            // loading.
            ASSERT_TRUE(four().isListCardsLoading()) << "the offers come after the lead";
        }
        if (order != Offers::beforeTheLead) await(std::move(offersRead));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what an earlier row left in the holder, as if another lead had come.
        four().forgetLead();
        // A second-visit row first plays a whole visit with its own offers and the same card,
        // offers before the lead.
        if (c.firstVisitOffers) visit(*c.firstVisitOffers, c.leadCard, Offers::beforeTheLead);
        visit(c.offers, c.leadCard, c.order);
        // Example: the lead holds NAPAS_DEBIT but withoutNapas lacks it, so the first offer,
        // VISA_DEBIT_CLASSIC, is taken; with no offers the card is empty.
        EXPECT_EQ(four().fourPointTwoRequestModel().cardRegister.toStdString(), c.expected);
        // In the failing row the expected count is that of the empty list, so a failed read leaves
        // none of the first visit's offers.
        EXPECT_EQ(four().listCards().size(), c.offers["data"]["cards"].size());
        EXPECT_EQ(four().listCardsLoadFailed(), c.order == Offers::failing);
    }
}

TEST_F(HolderLoadTest, OnlyReferrerCodesOfFourToSixCharactersAreLookedUp) {
    load42();
    // Codes of four and five digits are looked up; 9999 is looked up but unknown and raises the
    // error; three, seven and zero characters are never asked for.
    const struct {
        const char* code;
        bool lookedUp;
        const char* name;
        const char* error;
    } cases[] = {
        {"1001", true, "Nguyễn Thị Thu Hà", ""},
        {"30517", true, "Lê Hoàng Yến", ""},
        {"9999", true, "", "Mã DAO Không chính xác"},
        {"999", false, "", ""},
        {"1234567", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Clears the back end's counts, so the request count below is this row's alone.
        backend().reset();
        four().setDaoNumber(c.code);
        await(four().getDAO());
        EXPECT_EQ(requestCount(QStringLiteral("user-api/lead-auth/private/api/daoInfo?daoNumber=") + c.code),
                  c.lookedUp ? 1u : 0u);
        EXPECT_EQ(four().daoName(), c.name);
        EXPECT_EQ(four().errorDao(), c.error);
        // The code is kept in the request model whether or not it was looked up.
        EXPECT_EQ(four().fourPointTwoRequestModel().daoCode, c.code);
    }
}

TEST_F(HolderLoadTest, AReferrerLookupThatFailsSaysSoOnce) {
    load42();
    const QString path = QStringLiteral("user-api/lead-auth/private/api/daoInfo");
    const struct {
        const char* what;
        std::string body;
        int status;
    } cases[] = {
        {"an answer that cannot be read", "<html>not json</html>", 200},
        {"an answer other than 200", "", 502},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        toasts.clear();
        scriptText("GET", path, c.body, c.status);
        four().setDaoNumber("2045");
        // The lookup is run with the test's context, so its failure can raise a toast.
        await(four().getDAO(context()));
        ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
        // Both an unreadable answer and a non-200 status raise exactly one toast, the generic one,
        // and leave the name empty.
        EXPECT_EQ(toasts, (std::vector<Toast>{{kGenericMessage, false}})) << "one message, the generic one";
        EXPECT_EQ(four().daoName(), "");
        waitUntil([] { return !ToastHelper::isShowing(); });
    }
}

TEST_F(HolderLoadTest, TheSuccessEventNamesTheCustomerKindAndTheAccountKind) {
    // isEtb is read from the lead record at each event; "false" and empty give cus_type yes, while
    // "TRUE" and "true" both give no.
    const struct {
        const char* isEtb;
        const char* account;
        const char* expected;
    } cases[] = {
        {"false", "0912345678", R"({"dataArray": [{"cus_type": "yes"},{"account_type": "phonenumber"},{"transactionid": "TX-1"}]})"},
        {"TRUE", "091234567", R"({"dataArray": [{"cus_type": "no"},{"account_type": "esodep"},{"transactionid": "TX-1"}]})"},
        {"true", "1912345678", R"({"dataArray": [{"cus_type": "no"},{"account_type": "esodep"},{"transactionid": "TX-1"}]})"},
        {"", "", R"({"dataArray": [{"cus_type": "yes"},{"account_type": "esothuong"},{"transactionid": "TX-1"}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        // Clears earlier events, so events.back() is this row's.
        events.clear();
        scriptLead(kLeadPath41, {{"isEtb", c.isEtb}});
        await(four().logEventEkycSuccess(c.account, "TX-1"));
        ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
        EXPECT_EQ(events.back().name, "REGISTER_eKYC_SUCCESS");
        EXPECT_EQ(events.back().text, c.expected);
    }
    // A failed read sends nothing: only the next success reaches the host.
    events.clear();
    scriptText("GET", kLeadPath41, "", 500);
    await(four().logEventEkycSuccess("0912345678", "TX-2"));
    // Only one event arrives and it names TX-3: the failed read drops TX-2's event instead of
    // holding it back.
    await(four().logEventEkycSuccess("0912345678", "TX-3"));
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events.back().text.contains("TX-3"));
}

}  // namespace
