// The step-four holder's rules and submissions against the local back end: the exact bodies sent,
// the messages of every rule, the pages opened and what a failed call leaves.
#include "StepFourFixture.h"

#include "ekyc_otp/EKycOtp.h"
#include "step_one/EKycStepOneNotifier.h"

using namespace ekyc;
using namespace ekyc::test;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Reads one string member of the lead JSON. The member is expected to be present and to hold a
// string, because get<std::string> throws on any other JSON type.
std::string text(const json& lead, const char* member) { return lead[member].get<std::string>(); }

// Fixture for the step-four holder tests. Every test starts from the base set-up followed by a
// sign-in, then loads the page it needs itself.
class HolderSubmitTest : public StepFourFixture {
protected:
    // The base SetUp runs before signIn, so each test body starts signed in.
    void SetUp() override {
        StepFourFixture::SetUp();
        signIn();
    }

    // Returns the body of the one request recorded to path and flags a failure, naming the path,
    // when the count is not exactly one. If nothing was sent it returns an empty string, so the
    // caller's comparison fails instead of reading from an empty vector. With several requests,
    // the last body is returned.
    std::string sentBody(const QString& path) {
        const auto sent = requestsTo(path.toStdString());
        EXPECT_EQ(sent.size(), 1u) << path.toStdString();
        return sent.empty() ? std::string() : sent.back()["body"].get<std::string>();
    }

    // Fills what screen 4.2 asks for, with a debit card delivered to the lead's address.
    void fillServices() {
        // The card list is fetched before the card choices are set. In this file, index 0 goes
        // with a wanted card and index 1 with a declined one.
        load42();
        await(four().getListCards());
        FourPointTwoRequestModel& r = four().fourPointTwoRequestModel();
        r.email = "an.nguyen@korvel.vn";
        r.isRegisterCard = true;
        four().setOpenPrimeCard(0);
        r.isRegisterCardVirtual = true;
        four().setOpenVirtualCard(0);
        r.secretQuestion = "SQS";
        r.answerQuestion = "Trường Kim Đồng";
        r.receiveCardBranchCode = "KV0101";
        r.receiveCardBranchName = "Korvel Bank - Chi nhánh Ba Đình";
        r.receiveCardBranchAddress = "Số 25 Liễu Giai, Phường Liễu Giai, Quận Ba Đình, Thành phố Hà Nội";
        r.receiveCardBranchProvince = "Thành phố Hà Nội";
        r.receiveCardBranchProvinceCode = "01";
        r.receiveCardBranchDistrict = "Quận Ba Đình";
        r.receiveCardBranchDistrictCode = "001";
        // The DAO number set here comes back as daoCode in the sent bodies.
        four().setDaoNumber("2045");
    }

    // Keeps the recorded host events whose name starts with prefix, in recorded order. Because
    // this is a prefix match, "REGISTER_eKYC_VAS" also picks up "REGISTER_eKYC_VAS_INSIDER", so
    // the VAS checks expect two events.
    std::vector<HostEvent> eventsNamed(const QString& prefix) const {
        std::vector<HostEvent> found;
        for (const HostEvent& e : events)
            if (e.name.startsWith(prefix)) found.push_back(e);
        return found;
    }
};

// With the lead's gender empty, the submit sets the gender mark, shows one toast with true as its
// second field (the red style, as redGeneric below uses), sends nothing and ends loading.
TEST_F(HolderSubmitTest, PersonalDetailsWithoutGenderShowTheGenderErrorAndSendNothing) {
    scriptLead(kLeadPath41, {{"gender", ""}});
    load41();
    await(four().submitFourPointOne(context()));
    EXPECT_TRUE(four().errorGender());
    // Toasts arrive asynchronously, so the test waits for one before comparing.
    ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts, (std::vector<Toast>{{"Vui lòng nhập đầy đủ thông tin", true}}));
    EXPECT_TRUE(requestsTo(kSubmit41Path.toStdString()).empty());
    EXPECT_FALSE(four().isLoading());

    // Changing the model alone does not clear the mark. It is cleared only when setErrorGender
    // re-checks the gender.
    four().fourPointOneRequestModel().gender = "1";
    four().setErrorGender();
    EXPECT_FALSE(four().errorGender());
}

TEST_F(HolderSubmitTest, TickedPermanentAddressIsSentAsTheCurrentOneWithTheTypedLine) {
    // Expected values are read from the scripted lead answer, so the test holds for whatever data
    // that answer carries.
    const json lead = answerOf(kLeadPath41)["data"];
    load41();
    // For this lead, the tick is already set after load41.
    ASSERT_TRUE(four().usePermantAddressAsCurrentAddress());
    // The typed line is edited on the lead model, not on the request. It still reaches the body,
    // both as residentialAddress and as currentAddress.
    four().leadInfoResponseModel41().data.residentialAddress = "Số 12 ngõ 5 Láng Hạ";
    FourPointOneRequestModel& r = four().fourPointOneRequestModel();
    r.isUSCitizen = true;
    r.uses = "SALARY";
    // Whatever the request holds for the current address is replaced by the permanent one.
    r.currentProvinceCode = "79";
    r.currentAddress = "Số 9 Trần Phú";
    await(four().submitFourPointOne(context()));

    // ordered_json keeps members in insertion order, so dump() can be compared with the exact
    // member order of the sent body. A plain json would sort the keys.
    ordered_json expected;
    expected["gender"] = text(lead, "gender");
    expected["isUSCitizen"] = true;
    for (const char* part : {"Province", "ProvinceCode", "District", "DistrictCode", "Ward", "WardCode"})
        expected[std::string("residential") + part] = text(lead, (std::string("residential") + part).c_str());
    expected["residentialAddress"] = "Số 12 ngõ 5 Láng Hạ";
    expected["isUseCurAddress"] = true;
    // The current parts are filled from the residential ones. The order here is names first and
    // then codes, unlike the residential loop, because the body orders its current members that
    // way.
    for (const char* part : {"Province", "District", "Ward", "ProvinceCode", "DistrictCode", "WardCode"})
        expected[std::string("current") + part] = text(lead, (std::string("residential") + part).c_str());
    expected["currentAddress"] = "Số 12 ngõ 5 Láng Hạ";
    expected["uses"] = "SALARY";
    EXPECT_EQ(sentBody(kSubmit41Path), expected.dump());

    ASSERT_TRUE(waitForTop("EKycStepFourPointTwo"));
    EXPECT_FALSE(four().isLoading());
    // Exactly one confirm event is sent, carrying the gender. A lead gender of "0" is shown as
    // Male and any other value as Female, so "1" gives Female.
    const auto confirm = eventsNamed("REGISTER_eKYC_INFORMATION_CONFIRM");
    ASSERT_EQ(confirm.size(), 1u);
    const QString gender = text(lead, "gender") == "0" ? "Male" : "Female";
    EXPECT_EQ(confirm[0].text, R"({"dataArray": [{"gender": ")" + gender + R"("}]})");
}

TEST_F(HolderSubmitTest, UntickedCurrentAddressMustBeWholeAndIsSentAsChosen) {
    load41();
    // A place away from the lead's own, whichever province the lead lives in.
    struct Place {
        const char *provinceCode, *province, *districtCode, *district, *wardCode, *ward;
    };
    // Two fixed places are defined. The one that matches neither the lead's residential province
    // nor its current province is used, so choosing it is always a change of province.
    const Place saigon{"79", "Thành phố Hồ Chí Minh", "760", "Quận 1", "26740", "Phường Bến Nghé"};
    const Place hanoi{"01", "Thành phố Hà Nội", "001", "Quận Ba Đình", "00001", "Phường Phúc Xá"};
    const QString home = four().fourPointOneRequestModel().residentialProvinceCode;
    const bool livesInSaigon =
        home == saigon.provinceCode || four().fourPointOneRequestModel().currentProvinceCode == saigon.provinceCode;
    const Place& away = livesInSaigon ? hanoi : saigon;
    // Unticking sets both the notifier's flag and the request's isUseCurAddress to false.
    four().checkUsePermantAddressAsCurrentAddress();
    EXPECT_FALSE(four().usePermantAddressAsCurrentAddress());
    EXPECT_FALSE(four().fourPointOneRequestModel().isUseCurAddress);

    // A new province takes the old district and ward with it: only the toast tells.
    ASSERT_NE(four().fourPointOneRequestModel().currentProvinceCode, away.provinceCode);
    four().chooseCurrentAddress(AddressLevel::province, away.provinceCode, away.province);
    const FourPointOneRequestModel& r = four().fourPointOneRequestModel();
    EXPECT_TRUE(r.currentDistrictCode.isEmpty() && r.currentDistrict.isEmpty());
    EXPECT_TRUE(r.currentWardCode.isEmpty() && r.currentWard.isEmpty());
    // The submit with district and ward missing shows the generic red toast and sends nothing.
    // Neither the gender mark nor the district mark is raised.
    await(four().submitFourPointOne(context()));
    ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts, (std::vector<Toast>{{"Vui lòng nhập đầy đủ thông tin", true}}));
    EXPECT_FALSE(four().errorGender());
    EXPECT_FALSE(four().currentFourPointOneDistrictError());
    EXPECT_TRUE(requestsTo(kSubmit41Path.toStdString()).empty());

    // Once district, ward and line are completed, the submit goes through with the chosen values,
    // while the residential province stays the lead's own.
    four().chooseCurrentAddress(AddressLevel::district, away.districtCode, away.district);
    four().chooseCurrentAddress(AddressLevel::ward, away.wardCode, away.ward);
    four().fourPointOneRequestModel().currentAddress = "Số 9 Trần Phú";
    await(four().submitFourPointOne(context()));
    const json sent = json::parse(sentBody(kSubmit41Path));
    EXPECT_EQ(sent["isUseCurAddress"], false);
    EXPECT_EQ(sent["currentProvince"], away.province);
    EXPECT_EQ(sent["currentProvinceCode"], away.provinceCode);
    EXPECT_EQ(sent["currentDistrict"], away.district);
    EXPECT_EQ(sent["currentWardCode"], away.wardCode);
    EXPECT_EQ(sent["currentAddress"], "Số 9 Trần Phú");
    EXPECT_EQ(sent["residentialProvinceCode"], home.toStdString());
    ASSERT_TRUE(waitForTop("EKycStepFourPointTwo"));
}

TEST_F(HolderSubmitTest, ANewPermanentProvinceClearsDistrictAndWardInTheLeadAndTheRequest) {
    load41();
    const QString province = four().fourPointOneRequestModel().residentialProvinceCode;
    // Re-choosing the province code already held keeps district and ward; the name "same" is only
    // a label.
    four().chooseResidentialAddress(AddressLevel::province, province, "same");
    EXPECT_FALSE(four().fourPointOneRequestModel().residentialWardCode.isEmpty()) << "the same province keeps them";

    four().chooseResidentialAddress(AddressLevel::province, "48", "Thành phố Đà Nẵng");
    const auto& lead = four().leadInfoResponseModel41().data;
    const auto& r = four().fourPointOneRequestModel();
    EXPECT_EQ(lead.residentialProvinceCode, "48");
    EXPECT_EQ(r.residentialProvinceCode, "48");
    EXPECT_EQ(r.residentialProvince, "Thành phố Đà Nẵng");
    // Pointers let one loop check members that belong to two different models.
    for (const QString* cleared : {&lead.residentialDistrictCode, &lead.residentialWardCode, &r.residentialDistrict,
                                   &r.residentialDistrictCode, &r.residentialWard, &r.residentialWardCode})
        EXPECT_TRUE(cleared->isEmpty());
    // With district and ward empty, the 4.1 rules fail.
    EXPECT_FALSE(four().validateFourPointOne());

    // Choosing a new district clears the ward in both the lead and the request. The choice of 494
    // after 20197 shows this.
    four().chooseResidentialAddress(AddressLevel::district, "492", "Quận Hải Châu");
    four().chooseResidentialAddress(AddressLevel::ward, "20197", "Phường Thạch Thang");
    EXPECT_EQ(lead.residentialWardCode, "20197");
    four().chooseResidentialAddress(AddressLevel::district, "494", "Quận Sơn Trà");
    EXPECT_TRUE(lead.residentialWardCode.isEmpty() && r.residentialWardCode.isEmpty() && r.residentialWard.isEmpty());
}

TEST_F(HolderSubmitTest, UserNameNeedsSixToFiftyLettersDigitsOrMarks) {
    load42();
    // Message shown for every user name that is non-empty but malformed.
    const QString shape = "Vui lòng nhập đúng định dạng và từ 6 đến 50 ký tự";
    // A table of cases for user names. The empty name gets its own message. A 5-character name, a
    // name with a space, a name with an accented letter and a 51-character name all get the shape
    // message. 50 characters, dots, @, underscore, hyphen and digits are accepted with an empty
    // message.
    const struct {
        QString name;
        bool valid;
        QString error;
    } cases[] = {
        {"", false, "Vui lòng nhập tên đăng nhập"},
        {"abcde", false, shape},
        {"abc def", false, shape},
        {"nguyễn", false, shape},
        {QString(51, 'a'), false, shape},
        {QString(50, 'a'), true, ""},
        {"an.nguyen", true, ""},
        {"An@nguyen_1-2", true, ""},
    };
    // Each case overwrites the user name and checks both the result and the message, so a message
    // left over from a previous case would fail.
    for (const auto& c : cases) {
        four().fourPointTwoRequestModel().userNameRegisterZuv = c.name;
        EXPECT_EQ(four().validateUsernameZUV(), c.valid) << c.name.toStdString();
        EXPECT_EQ(four().errorUserName(), c.error) << c.name.toStdString();
    }
}

TEST_F(HolderSubmitTest, ServicesRulesReportEveryMissingAnswer) {
    load42();
    FourPointTwoRequestModel& r = four().fourPointTwoRequestModel();
    r.userNameRegisterZuv.clear();
    // On a fresh 4.2 with the user name cleared, every missing answer gets its own mark in one
    // call. A single toast follows, with false as its second field, the black style.
    EXPECT_FALSE(four().validateFourPointTwo(context()));
    EXPECT_EQ(four().errorUserName(), "Vui lòng nhập tên đăng nhập");
    EXPECT_EQ(four().errorEmail(), "Vui lòng nhập địa chỉ email");
    EXPECT_EQ(four().errCardRegister(), "Quý khách vui lòng lựa chọn mở thẻ hoặc không");
    EXPECT_TRUE(four().errorReceiveCardBrannchCode());
    ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts, (std::vector<Toast>{{"Vui lòng kiểm tra lại thông tin đã nhập", false}}));

    // A card wanted: its questions and, for delivery home, the whole delivery address.
    await(four().getListCards());
    r.userNameRegisterZuv = "an.nguyen";
    // This address is reported as invalid, not as missing.
    r.email = "an.nguyen@korvel";
    r.isRegisterCard = true;
    r.cardRegister = "VISA_DEBIT_CLASSIC";
    four().setOpenPrimeCard(0);
    // Picks a province other than the one held, so the choice is a real change. The checks below
    // then find district, ward and detail missing while the province passes.
    const bool inDaNang = r.receiveAtHomeProvinceCode == "48";
    four().chooseReceiveAtHomeAddress(AddressLevel::province, inDaNang ? "79" : "48", "another province");
    r.receiveAtHomeDetail.clear();
    // With a branch code set, the branch mark is not raised, even though the delivery goes home.
    r.receiveCardBranchCode = "KV0101";
    EXPECT_FALSE(four().validateFourPointTwo(context()));
    EXPECT_EQ(four().errorUserName(), "");
    EXPECT_EQ(four().errorEmail(), "Địa chỉ email không hợp lệ");
    EXPECT_EQ(four().errorVirtualCard(), "Quý khách vui lòng lựa chọn mở thẻ phi vật lý (Thẻ ảo) hoặc không");
    EXPECT_EQ(four().errorAnswerQuestion(), "Vui lòng nhập câu trả lời");
    EXPECT_FALSE(four().isReceiveAtCurrentAddressProvinceError());
    EXPECT_TRUE(four().isReceiveAtCurrentAddressDistrictError());
    EXPECT_TRUE(four().isReceiveAtCurrentAddressWardError());
    EXPECT_TRUE(four().isReceiveAtCurrentAddressAddressError());
    EXPECT_FALSE(four().errorReceiveCardBrannchCode());

    // Collected at a branch: the delivery marks are neither checked nor cleared.
    four().setReceiveCardAt(1);
    four().setOpenVirtualCard(1);
    r.answerQuestion = "Mẹ";
    r.email = "an.nguyen@korvel.vn";
    // Validation now passes, while the district and address marks from the earlier call stay
    // raised.
    EXPECT_TRUE(four().validateFourPointTwo(context()));
    EXPECT_EQ(four().errCardRegister(), "");
    EXPECT_EQ(four().errorAnswerQuestion(), "");
    EXPECT_TRUE(four().isReceiveAtCurrentAddressDistrictError());
    EXPECT_TRUE(four().isReceiveAtCurrentAddressAddressError());

    // Choosing clears each mark.
    four().chooseReceiveAtHomeAddress(AddressLevel::district, "760", "Quận 1");
    EXPECT_FALSE(four().isReceiveAtCurrentAddressDistrictError());
}

TEST_F(HolderSubmitTest, AWantedCardAmongSeveralOffersMustBeChosen) {
    fillServices();
    // A wanted card with no card type chosen fails the rules.
    four().fourPointTwoRequestModel().cardRegister.clear();
    EXPECT_FALSE(four().validateFourPointTwo(context()));
    // The failure opens a notice dialog asking for a card type and also shows the black generic
    // toast.
    ASSERT_TRUE(waitForTop("alert_dialog_choose_card"));
    EXPECT_TRUE(labelTexts().contains("Vui lòng chọn một loại thẻ"));
    EXPECT_TRUE(labelTexts().contains("Thông báo"));
    ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts.front().message, "Vui lòng kiểm tra lại thông tin đã nhập");
}

TEST_F(HolderSubmitTest, AWantedCardCarriesTheQuestionShownUnlessAnotherWasChosen) {
    load42();
    // A table of cases for the secret question. fourPointTwoRequestToSend builds the outgoing
    // copy. For a wanted card, a stored question the panel knows is kept, and an empty or unknown
    // one becomes "SQM"; so "SQX" wanted gives "SQM". For a declined card the stored value goes
    // unchanged.
    const struct {
        const char* stored;
        bool cardWanted;
        const char* sent;
    } cases[] = {
        {"", true, "SQM"},      // the first question shows, and is the one answered
        {"SQS", true, "SQS"},   // chosen by the customer
        {"SQX", true, "SQM"},   // none the panel knows: the first one shows
        {"", false, ""},        // declined: nothing was asked
        {"SQS", false, "SQS"},  // declined: the chosen question goes as it is
    };
    for (const auto& c : cases) {
        // Labels any failure with the stored question and whether the card was wanted.
        SCOPED_TRACE(std::string(c.stored) + (c.cardWanted ? " wanted" : " declined"));
        FourPointTwoRequestModel& r = four().fourPointTwoRequestModel();
        r.secretQuestion = c.stored;
        r.isRegisterCard = c.cardWanted;
        EXPECT_EQ(four().fourPointTwoRequestToSend().secretQuestion, c.sent);
        // The outgoing copy is built apart from the edited request, which keeps its stored
        // question.
        EXPECT_EQ(r.secretQuestion, c.stored) << "the edited request stays as the customer left it";
    }
}

TEST_F(HolderSubmitTest, ADeclinedCardIsSentWithoutCardOrDeliveryData) {
    fillServices();
    FourPointTwoRequestModel& r = four().fourPointTwoRequestModel();
    r.isRegisterCard = false;
    four().setOpenPrimeCard(1);
    four().setOpenVirtualCard(-1);  // not asked once the card is declined
    // A copy is taken before the submit, so the fields can be compared afterwards.
    const FourPointTwoRequestModel edited = r;
    await(four().submitFourPointTwo(context()));

    ordered_json expected;
    // For a declined card, the answer, card type and home-delivery fields go out empty and their
    // flags false, even though fillServices set them. The typed email goes out as emailRegisterZuv
    // while email is empty.
    expected["answerQuestion"] = "";
    expected["cardRegister"] = "";
    expected["daoCode"] = "2045";
    expected["email"] = "";
    expected["emailRegisterZuv"] = "an.nguyen@korvel.vn";
    expected["isReceiveAtHome"] = false;
    expected["isRegisterCard"] = false;
    expected["isRegisterCardVirtual"] = false;
    for (const char* member : {"receiveAtHomeDetail", "receiveAtHomeDistrict", "receiveAtHomeDistrictCode",
                               "receiveAtHomeProvince", "receiveAtHomeProvinceCode", "receiveAtHomeWards",
                               "receiveAtHomeWardsCode"})
        expected[member] = "";
    expected["receiveCardBranchCode"] = "KV0101";
    // The secret question is kept for a declined card, matching the last case of the table above.
    expected["secretQuestion"] = "SQS";
    // The user name goes out equal to the fixture's phone, which fillServices never overrides.
    expected["userNameRegisterZuv"] = phone.toStdString();
    expected["receiveCardBranchAddress"] = "Số 25 Liễu Giai, Phường Liễu Giai, Quận Ba Đình, Thành phố Hà Nội";
    expected["receiveCardBranchProvince"] = "Thành phố Hà Nội";
    expected["receiveCardBranchProvinceCode"] = "01";
    expected["receiveCardBranchDistrict"] = "Quận Ba Đình";
    expected["receiveCardBranchDistrictCode"] = "001";
    expected["receiveCardBranchName"] = "Korvel Bank - Chi nhánh Ba Đình";
    EXPECT_EQ(sentBody(kSubmit42Path), expected.dump());
    // The edited request keeps what was typed, for a return to the page.
    EXPECT_EQ(four().fourPointTwoRequestModel().email, edited.email);
    EXPECT_EQ(four().fourPointTwoRequestModel().answerQuestion, edited.answerQuestion);

    // Two events are sent, in order: VAS with card_active No, then VAS_INSIDER with IDC_issue No.
    const auto vas = eventsNamed("REGISTER_eKYC_VAS");
    ASSERT_EQ(vas.size(), 2u);
    EXPECT_EQ(vas[0].name, "REGISTER_eKYC_VAS");
    EXPECT_EQ(vas[0].text, R"({"dataArray": [{"card_active": "No"}]})");
    EXPECT_EQ(vas[1].name, "REGISTER_eKYC_VAS_INSIDER");
    EXPECT_EQ(vas[1].text, R"({"dataArray": [{"IDC_issue": "No"}]})");
    // The confirm page opens as a fullscreen dialog.
    ASSERT_TRUE(waitForTop("EKycStepFourConfirm"));
    EXPECT_TRUE(navigator().topRoute()->options().fullscreenDialog);
}

TEST_F(HolderSubmitTest, AWantedCardIsSentWithItsDeliveryAndTheFinalOtpOpensTheOtpPage) {
    const json lead = answerOf(kLeadPath42)["data"];
    fillServices();
    await(four().submitFourPointTwo(context()));
    const json sent = json::parse(sentBody(kSubmit42Path));
    EXPECT_EQ(sent["cardRegister"], "VISA_DEBIT_CLASSIC");
    EXPECT_EQ(sent["isRegisterCard"], true);
    EXPECT_EQ(sent["isRegisterCardVirtual"], true);
    EXPECT_EQ(sent["isReceiveAtHome"], true);
    EXPECT_EQ(sent["answerQuestion"], "Trường Kim Đồng");
    // The home-delivery detail and ward code come from the lead's residential address.
    EXPECT_EQ(sent["receiveAtHomeDetail"], lead["residentialAddress"]);
    EXPECT_EQ(sent["receiveAtHomeWardsCode"], lead["residentialWardCode"]);
    // Here too email is sent empty, with the typed address in emailRegisterZuv.
    EXPECT_EQ(sent["email"], "");
    EXPECT_EQ(sent["emailRegisterZuv"], "an.nguyen@korvel.vn");
    EXPECT_EQ(sent["daoCode"], "2045");
    const auto vas = eventsNamed("REGISTER_eKYC_VAS");
    ASSERT_EQ(vas.size(), 2u);
    // For a wanted card, the insider event reports IDC_issue Yes.
    EXPECT_EQ(vas[1].text, R"({"dataArray": [{"IDC_issue": "Yes"}]})");
    ASSERT_TRUE(waitForTop("EKycStepFourConfirm"));

    // Counts change signals during the final OTP call. Exactly two are expected: the loading flag
    // going on, then off.
    int notifications = 0;
    QObject::connect(&four(), &ChangeNotifier::changed, [&] { ++notifications; });
    QCoro::Task<void> request = four().registerOTPFinalStep(context());
    // The flag is already true before awaiting, because a QCoro task runs up to its first
    // suspension when it is called.
    EXPECT_TRUE(four().isRegisterOTPLoading());
    await(std::move(request));
    EXPECT_FALSE(four().isRegisterOTPLoading());
    EXPECT_EQ(notifications, 2);
    ASSERT_TRUE(waitForTop("EKycOtp"));
    auto* otp = qobject_cast<EKycOtp*>(top());
    ASSERT_TRUE(otp);
    EXPECT_EQ(otp->type(), EKycOtp::kStepFour);
    // The OTP page opens with the step-four type and the code from the scripted answer. The
    // step-one holder then has a session to confirm.
    EXPECT_EQ(otp->code(), "LEAD-01");
    EXPECT_FALSE(holder<EKycStepOneNotifier>().sessionToConfirmed().isEmpty());
    // The final OTP request is sent with an empty body.
    EXPECT_EQ(requestsTo(kFinalOtpPath.toStdString()).front()["body"], "");
}

TEST_F(HolderSubmitTest, AFailedCallEndsTheBusyStateAndShowsTheGenericMessage) {
    load41();
    fillServices();
    // Route names are captured here, so each failure can be checked to open no page.
    const QStringList before = routeNames();
    // A refusal that carries a JSON body shows the red generic toast and then the black one. An
    // answer that is not JSON, or a refusal without a body, shows only the black one.
    const Toast redGeneric{kGenericMessage, true}, blackGeneric{kGenericMessage, false};
    const std::string kBusy = R"({"status":"FAIL","code":"SYS-500","message":"Hệ thống bận"})";
    const struct {
        const char* what;
        QString path;
        int status;
        std::string body;
        std::function<QCoro::Task<void>()> call;
        std::vector<Toast> toasts;
    } cases[] = {
        {"4.1 refused", kSubmit41Path, 500, kBusy, [&] { return four().submitFourPointOne(context()); },
         {redGeneric, blackGeneric}},
        {"4.1 answer that is no JSON", kSubmit41Path, 200, "<html>", [&] { return four().submitFourPointOne(context()); },
         {blackGeneric}},
        {"4.1 refused without a body", kSubmit41Path, 503, "", [&] { return four().submitFourPointOne(context()); },
         {blackGeneric}},
        {"4.2 refused", kSubmit42Path, 502, kBusy, [&] { return four().submitFourPointTwo(context()); },
         {redGeneric, blackGeneric}},
        {"final OTP refused", kFinalOtpPath, 500, kBusy, [&] { return four().registerOTPFinalStep(context()); },
         {redGeneric, blackGeneric}},
        {"final OTP answer that is no JSON", kFinalOtpPath, 200, "{", [&] { return four().registerOTPFinalStep(context()); },
         {blackGeneric}},
    };
    // Each case waits for the previous toast to go, clears the recorded toasts, scripts the answer
    // for its path, then checks that both busy flags end false.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        waitUntil([] { return !ToastHelper::isShowing(); });
        toasts.clear();
        scriptText("POST", c.path, c.body, c.status);
        await(c.call());
        EXPECT_FALSE(four().isLoading());
        EXPECT_FALSE(four().isRegisterOTPLoading());
        // Waits until at least as many toasts as expected have arrived, then compares exactly, so
        // an extra toast also fails.
        ASSERT_TRUE(waitUntil([&] { return toasts.size() >= c.toasts.size(); }));
        EXPECT_EQ(toasts, c.toasts);
        EXPECT_EQ(routeNames(), before);
    }
    // The back end refuses the final OTP before the services are sent: its message, and no page.
    waitUntil([] { return !ToastHelper::isShowing(); });
    toasts.clear();
    // The back end's own message is shown in red in place of the generic one, and the routes stay
    // as they were.
    await(four().registerOTPFinalStep(context()));
    EXPECT_FALSE(four().isRegisterOTPLoading());
    ASSERT_TRUE(waitUntil([&] { return !toasts.empty(); }));
    EXPECT_EQ(toasts.front(), (Toast{"Vui lòng hoàn tất đăng ký dịch vụ trước khi ký hợp đồng", true}));
    EXPECT_EQ(routeNames(), before);
}

}  // namespace
