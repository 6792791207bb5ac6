// The whole flow of a new customer through the step services against the local back end's
// state machine, the resume codes, the private-path guard and the pages.
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include "WireFixture.h"
#include "apis/ApiError.h"
#include "apis/ApiHelper.h"
#include "apis/StepFourApi.h"
#include "apis/StepOneApi.h"
#include "apis/StepTwoApi.h"
#include "apis/models/response/CaptureBackResponseModel.h"
#include "apis/models/response/CaptureFrontResponseModel.h"
#include "apis/models/response/CaptureLivenessResponseModel.h"
#include "platform/Assets.h"

using namespace ekyc;
using namespace ekyc::test;

namespace {

// Holds the status and body of a page fetched outside the client. The status stays 0 if no answer
// came.
struct Page {
    int status = 0;
    QByteArray body;
};

// Sends a plain GET through its own network manager and waits in a local event loop until the
// reply finishes or 10 seconds pass. It then reads the HTTP status attribute and the body. No
// client headers or token are added.
Page fetch(const QString& url) {
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
    loop.exec();
    Page page{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    delete reply;
    return page;
}

class FlowTest : public WireFixture {
protected:
    // A 96 by 60 image in one colour. In these tests the back end accepts it as a card photo and
    // rejects it as a video.
    static QByteArray jpeg() { return WireFixture::jpeg(QSize{96, 60}, QColor(220, 200, 160)); }
    // Registration and OTP for a new lead; stores the token.
    StepOneConfirmOTPResponseModel signIn(const QString& phone, const QString& pid) {
        // Registration must succeed first, because its session is what gets confirmed with the
        // test OTP.
        const StepOneResponseModel registered = await(StepOneApi().stepOneSubmit(phone, pid, "KORVEL_PARTNER"));
        EXPECT_EQ(registered.status, "SUCCESS");
        const auto confirmed = await(StepOneApi().stepOneConfirmOtp(phone, pid, registered.data.sessionToConfirmed,
                                                                  kTestOtp, "KORVEL_PARTNER"));
        // The token is stored so that later private calls carry it.
        AppData::instance().setValue("JWT", confirmed.data.jwt);
        return confirmed;
    }
};

// Walks one customer through registration, OTP, account number, card photos, liveness, personal
// details, services, contract and the final OTP. Each step relies on the lead state the step
// before it left on the back end.
TEST_F(FlowTest, ANewCustomerOpensAnAccountFromRegistrationToTheFinalAnswer) {
    const QString phone = "0934567890", pid = "036200012345";
    const StepOneResponseModel registered = await(StepOneApi().stepOneSubmit(phone, pid, "KORVEL_PARTNER"));
    // LEAD-01 is the answer for a new lead: there is a session to confirm but no token yet.
    EXPECT_EQ(registered.code, "LEAD-01");
    EXPECT_TRUE(registered.data.jwt.isEmpty()) << "no token before the phone is proven";
    EXPECT_EQ(registered.data.phoneT24, phone);
    ASSERT_FALSE(registered.data.sessionToConfirmed.isEmpty());

    // A wrong OTP returns FAIL without throwing and shows the server's message as one toast. The
    // session still works afterwards for the right code.
    const auto wrong = await(StepOneApi().stepOneConfirmOtp(phone, pid, registered.data.sessionToConfirmed, "000000", "P"));
    EXPECT_EQ(wrong.status, "FAIL");
    EXPECT_TRUE(wrong.data.jwt.isEmpty());
    EXPECT_EQ(toasts, (std::vector<Toast>{{"Mã OTP không chính xác, vui lòng thử lại", true}}));
    const auto confirmed = await(StepOneApi().stepOneConfirmOtp(phone, pid, registered.data.sessionToConfirmed, kTestOtp, "P"));
    ASSERT_EQ(confirmed.status, "SUCCESS");
    EXPECT_FALSE(confirmed.path.isEmpty());
    EXPECT_GT(confirmed.data.id, 0);
    EXPECT_EQ(confirmed.data.type, "NORMAL");
    ASSERT_FALSE(confirmed.data.jwt.isEmpty());
    AppData::instance().setValue("JWT", confirmed.data.jwt);

    // Account number: a special number ending in 6868, with a fee.
    const auto search = await(StepTwoApi().searchSpecialAccount({"7-9", "6868", false}));
    ASSERT_EQ(search.status, "SUCCESS");
    EXPECT_TRUE(search.data.vip3.empty());
    EXPECT_TRUE(search.data.vip10.empty());
    for (const auto* group : {&search.data.vip7, &search.data.vip8, &search.data.vip9}) {
        ASSERT_FALSE(group->empty());
        for (const DataItem& offer : *group) EXPECT_TRUE(offer.account.endsWith("6868"));
    }
    const DataItem chosen = search.data.vip7.front();
    EXPECT_EQ(chosen.account.size(), 7);
    EXPECT_EQ(chosen.onlineFeeAmount, "5000000");
    // The VAT is a tenth of the fee: 500000 on 5000000.
    EXPECT_DOUBLE_EQ(chosen.vatAmount, 500000.0);
    const auto selected = await(StepTwoApi().selectSpecialAccount(chosen.account, false));
    EXPECT_EQ(selected.status, "SUCCESS");
    EXPECT_EQ(selected.data.accountNumber, chosen.account);
    // The chosen number is held for this lead (status HOLD), not yet opened.
    EXPECT_EQ(selected.data.status, "HOLD");

    // Identity document and liveness.
    const QString image = writeFile("front.jpg", jpeg());
    // Uploads return the raw response, so the body is decoded and parsed into the model here.
    const auto front = CaptureFrontResponseModel::fromJson(decodeJsonObject(
        await(ApiHelper().upload("user-api/lead-auth/private/api/pid/front", image, "front")).bodyBytes));
    EXPECT_EQ(front.status, "SUCCESS");
    EXPECT_EQ(front.data.pid, pid);
    EXPECT_FALSE(front.data.name.isEmpty());
    // The name read from the card comes back in upper case.
    EXPECT_EQ(front.data.name, front.data.name.toUpper());
    const auto back = CaptureBackResponseModel::fromJson(decodeJsonObject(
        await(ApiHelper().upload("user-api/lead-auth/private/api/pid/back", image, "back")).bodyBytes));
    EXPECT_EQ(back.data.type, "chip_back");
    EXPECT_EQ(back.data.issueLoc, "Cục Cảnh sát quản lý hành chính về trật tự xã hội");
    // The JPEG sent as a video is answered FAIL with the face message rather than an error status.
    const auto notVideo = CaptureLivenessResponseModel::fromJson(
        decodeJsonObject(await(ApiHelper().uploadVideo(image)).bodyBytes));
    EXPECT_EQ(notVideo.status, "FAIL");
    EXPECT_EQ(notVideo.message, "Không nhận diện được khuôn mặt, vui lòng thử lại");
    // The back end reads the video with FFmpeg: the sample film of a turning head.
    const QString video = Assets::path("samples/face/10-turning-head.mp4");
    const auto liveness = CaptureLivenessResponseModel::fromJson(
        decodeJsonObject(await(ApiHelper().uploadVideo(video)).bodyBytes));
    EXPECT_EQ(liveness.status, "SUCCESS");

    // Personal details.
    const LeadInfoResponseModel41 lead41 = await(StepFourApi().getLeadInfo41());
    EXPECT_EQ(lead41.data.pid, pid);
    EXPECT_TRUE(lead41.data.isUseCurAddress);
    EXPECT_EQ(lead41.data.residentialWard, front.data.residentialWard);
    // The address codes are copied from the lead, and only the street line and the uses are added
    // before submitting.
    FourPointOneRequestModel personal;
    personal.gender = lead41.data.gender;
    personal.residentialProvince = lead41.data.residentialProvince;
    personal.residentialProvinceCode = lead41.data.residentialProvinceCode;
    personal.residentialDistrict = lead41.data.residentialDistrict;
    personal.residentialDistrictCode = lead41.data.residentialDistrictCode;
    personal.residentialWard = lead41.data.residentialWard;
    personal.residentialWardCode = lead41.data.residentialWardCode;
    personal.residentialAddress = "Số 5 ngõ 12 Láng Hạ";
    personal.isUseCurAddress = true;
    personal.uses = "SALARY";
    EXPECT_EQ(await(StepFourApi().submitFourPointOne(personal)).status, "SUCCESS");

    // Services: cards, referrer, branch.
    const CardInfoResponseModel cards = await(StepFourApi().getListCards());
    // Three cards are offered. The first is used for the image, the services form and the final
    // answer.
    ASSERT_EQ(cards.data.lstCard.size(), 3u);
    EXPECT_EQ(cards.data.lstCard[0].cardType, "VISA_DEBIT_CLASSIC");
    EXPECT_FALSE(cards.data.lstCard[0].descriptionNew.empty());
    // The card image is a public page addressed by the card's urlImg. Its body must start with the
    // PNG signature.
    const Page cardImage = fetch(ApiHelper().getUrl() + "user-api/lead-auth/public/api/card/images?fileName=" +
                                 cards.data.lstCard[0].urlImg);
    EXPECT_EQ(cardImage.status, 200);
    EXPECT_TRUE(cardImage.body.startsWith("\x89PNG"));
    // The referrer code resolves to a name, which is compared here and must not show in the
    // console.
    EXPECT_EQ(await(StepFourApi().getDAO("2045")).data.name, "Phạm Quốc Bảo");
    const ProvinceResponseModel withBranches = await(StepFourApi().getProvinceHasBranch());
    // The card is to be received at the first branch of the first province.
    const BranchInfos branch = withBranches.data.provinceInfos.at(0).branchInfos.at(0);

    // This is the state before the services form: the account and fee chosen earlier, SQM as the
    // question, home delivery on and no card choice yet.
    const LeadInfoResponseModel before = await(StepFourApi().getLeadInfo42());
    EXPECT_EQ(before.data.accountNumber, chosen.account);
    EXPECT_EQ(before.data.onlineFeeAmount, "5000000");
    EXPECT_EQ(before.data.secretQuestion, "SQM");
    EXPECT_EQ(before.data.isReceiveAtHome, std::optional<bool>(true));
    EXPECT_EQ(before.data.isRegisterCard, std::nullopt);
    EXPECT_FALSE(before.data.isYqmUserNamelExist);

    FourPointTwoRequestModel services;
    services.answerQuestion = "Con mèo Mướp";
    services.cardRegister = cards.data.lstCard[0].cardType;
    services.daoCode = "2045";
    services.emailRegisterZuv = "an.nguyen@example.vn";
    services.isReceiveAtHome = false;
    services.isRegisterCard = true;
    services.isRegisterCardVirtual = true;
    services.receiveCardBranchCode = branch.branchCode;
    services.secretQuestion = "SQS";
    services.userNameRegisterZuv = "nguyenvanan";
    services.receiveCardBranchAddress = branch.branchAddress;
    services.receiveCardBranchName = branch.branchName;
    // Toasts are cleared so that only the toast of the next submit is compared.
    toasts.clear();
    // The requested user name is already taken, so the submit fails and shows that message as a
    // toast.
    EXPECT_EQ(await(StepFourApi().submitFourPointTwo(services)).status, "FAIL");
    EXPECT_EQ(toasts, (std::vector<Toast>{{"Tên đăng nhập đã tồn tại, vui lòng chọn tên khác", true}}));
    // The phone number is accepted as the user name.
    services.userNameRegisterZuv = phone;
    EXPECT_EQ(await(StepFourApi().submitFourPointTwo(services)).status, "SUCCESS");
    // The secret answer sent in the form is not printed.
    EXPECT_FALSE(console.joined().contains("Con mèo Mướp"));

    const LeadInfoResponseModel after = await(StepFourApi().getLeadInfo42());
    EXPECT_TRUE(after.data.isYqmUserNamelExist);
    EXPECT_EQ(after.data.userNameRegisterZuv, phone);
    EXPECT_EQ(after.data.isRegisterCard, std::optional<bool>(true));
    EXPECT_EQ(after.data.isReceiveAtHome, std::optional<bool>(false));
    EXPECT_EQ(after.data.secretQuestion, "SQS");
    EXPECT_EQ(after.data.receiveCardBranchCode, branch.branchCode);
    // The lead's last step is now 4-2, and the form's choices are stored.
    EXPECT_EQ(after.data.lastStepCode, "4-2");

    // The contract page takes the token as a query value and shows the lead's name and account. A
    // forged token gets 401.
    const Page contract = fetch(ApiHelper().getUrl() + "contract?token=" + ApiHelper().getJWT());
    EXPECT_EQ(contract.status, 200);
    EXPECT_TRUE(contract.body.contains(lead41.data.fullName.toUtf8()));
    EXPECT_TRUE(contract.body.contains(chosen.account.toUtf8()));
    EXPECT_EQ(fetch(ApiHelper().getUrl() + "contract?token=forged").status, 401);

    // Final OTP and the opened account.
    const StepOneResponseModel finalOtp = await(StepFourApi().registerOTPFinalStep());
    ASSERT_EQ(finalOtp.status, "SUCCESS");
    ASSERT_FALSE(finalOtp.data.sessionToConfirmed.isEmpty());
    // Confirming the final OTP opens the account. Its answer repeats the chosen account, the
    // lead's name, the first card's title and the branch address.
    const FinishResponseModel finish = await(StepFourApi().stepFourConfirmOtp(finalOtp.data.sessionToConfirmed, kTestOtp));
    ASSERT_EQ(finish.status, "SUCCESS");
    EXPECT_EQ(finish.path, "//user-api/lead-auth/private/api/confirmOTP");
    EXPECT_EQ(finish.data.accountNumber, chosen.account);
    EXPECT_EQ(finish.data.fullName, lead41.data.fullName);
    EXPECT_EQ(finish.data.cardName, cards.data.lstCard[0].title);
    EXPECT_EQ(finish.data.addressBranch, branch.branchAddress);
    // The fee now has thousands separators: 5000000 becomes 5,000,000.
    EXPECT_EQ(finish.data.fee, "5,000,000");
    EXPECT_FALSE(finish.data.van.isEmpty());
    EXPECT_FALSE(finish.data.accountNumberTransactionId.isEmpty());
    // toJsonString writes data as a JSON string inside the outer object, so it is parsed twice to
    // reach the account number and the name.
    const auto outer = nlohmann::ordered_json::parse(finish.toJsonString().toStdString());
    const auto inner = nlohmann::ordered_json::parse(outer["data"].get<std::string>());
    EXPECT_EQ(inner["accountNumber"], chosen.account.toStdString());
    EXPECT_EQ(inner["fullName"], lead41.data.fullName.toStdString());

    // Every kind of answer above carried personal data; the console shows none of it.
    const QString printed = console.joined();
    const std::pair<const char*, QString> personalData[] = {
        {"name read from the card", front.data.name},
        {"birth date read from the card", front.data.dob},
        {"address read from the card", front.data.address},
        {"home town read from the card", front.data.home},
        {"street read from the card", front.data.residentialStreet},
        {"full name of the lead", lead41.data.fullName},
        {"birth date of the lead", lead41.data.dob},
        {"permanent address line", personal.residentialAddress},
        {"e-mail", services.emailRegisterZuv},
        {"phone number", phone},
        {"referrer's name", QStringLiteral("Phạm Quốc Bảo")},
        {"full name in the final answer", finish.data.fullName},
        {"virtual account number", finish.data.van},
    };
    for (const auto& [kind, value] : personalData) {
        EXPECT_FALSE(value.isEmpty()) << kind;
        EXPECT_FALSE(printed.contains(value)) << kind << ": " << value.toStdString();
    }
    // The cropped card image is printed only as a placeholder, so not even its first 64 characters
    // appear.
    EXPECT_FALSE(printed.contains(front.data.croppedImage.left(64)));
    EXPECT_TRUE(printed.contains(QStringLiteral("\"croppedImage\":\"<base64 JPEG image, ")));

    // A customer who has finished is sent to the mobile app.
    AppData::instance().setValue("JWT", QString());
    const auto again = await(StepOneApi().stepOneSubmit(phone, pid, "KORVEL_PARTNER"));
    const auto done = await(StepOneApi().stepOneConfirmOtp(phone, pid, again.data.sessionToConfirmed, kTestOtp, "P"));
    EXPECT_EQ(done.code, "LEAD-05");
    EXPECT_TRUE(done.data.jwt.isEmpty());
}

// Registration answers depend on who holds the document on record: a lead under another phone, an
// existing bank customer, or a customer who already has the app.
TEST_F(FlowTest, LeadCodesFollowTheIdentityDocumentOnRecord) {
    // A lead exists for this document under 0912345678.
    const auto other = await(StepOneApi().stepOneSubmit("0977000111", "079090001234", "P"));
    EXPECT_EQ(other.status, "SUCCESS");
    // LEAD-02 comes with the phone on record masked, keeping the first three and last three
    // digits, and with no session to confirm.
    EXPECT_EQ(other.code, "LEAD-02");
    EXPECT_EQ(other.data.phoneDB, "091****678");
    EXPECT_TRUE(other.data.sessionToConfirmed.isEmpty());
    // Changing the phone for that document gives LEAD-01 with a session. Confirming it resumes the
    // lead where it stopped.
    const auto changed = await(StepOneApi().stepOneSubmitChangePhoneNumber("0977000111", "079090001234", "P"));
    EXPECT_EQ(changed.code, "LEAD-01");
    const auto resumed = await(StepOneApi().stepOneConfirmOtp("0977000111", "079090001234",
                                                            changed.data.sessionToConfirmed, kTestOtp, "P"));
    EXPECT_EQ(resumed.data.lastStep, "3-3") << "the lead resumes at the personal details";
    EXPECT_FALSE(resumed.data.jwt.isEmpty());

    // An existing bank customer: the code goes to the phone core banking holds.
    const auto existing = await(StepOneApi().stepOneSubmit("0900000001", "001095005678", "P"));
    // LEAD-09 answers with the core-banking phone masked the same way.
    EXPECT_EQ(existing.code, "LEAD-09");
    EXPECT_EQ(existing.data.phoneT24, "098****321");

    // A customer who already has the mobile-banking app.
    const auto app = await(StepOneApi().stepOneSubmit("0905123456", "048088009999", "P"));
    const auto appConfirmed = await(StepOneApi().stepOneConfirmOtp("0905123456", "048088009999",
                                                                 app.data.sessionToConfirmed, kTestOtp, "P"));
    // LEAD-04 comes after confirmation with no token, so this customer gets no access to the
    // private paths.
    EXPECT_EQ(appConfirmed.code, "LEAD-04");
    EXPECT_TRUE(appConfirmed.data.jwt.isEmpty());

    // A five-digit phone is refused with FAIL and its own toast.
    const auto invalid = await(StepOneApi().stepOneSubmit("12345", "036200012345", "P"));
    EXPECT_EQ(invalid.status, "FAIL");
    EXPECT_EQ(toasts.back(), (Toast{"Số điện thoại không hợp lệ", true}));
}

// Both an empty and a forged token are refused on private paths, and the refusal surfaces as
// ApiError.
TEST_F(FlowTest, PrivatePathsRefuseAMissingOrForgedToken) {
    for (const QString& token : {QString(), QStringLiteral("forged-token")}) {
        SCOPED_TRACE(token.toStdString());
        toasts.clear();
        AppData::instance().setValue("JWT", token);
        EXPECT_THROW(await(StepFourApi().getLeadInfo41()), ApiError);
        // The server's words stay for the customer to read; the generic message does not replace them.
        EXPECT_EQ(toasts, (std::vector<Toast>{{"Phiên làm việc đã hết hạn, vui lòng thực hiện lại", true}}));
        toasts.clear();
        // This call shows two generic toasts instead, the second with false.
        EXPECT_THROW(await(StepFourApi().registerOTPFinalStep()), ApiError);
        EXPECT_EQ(toasts, (std::vector<Toast>{{kGeneric, true}, {kGeneric, false}}));
    }
    // A real sign-in stores a valid token, after which the same private call succeeds.
    signIn("0934000222", "036200099999");
    EXPECT_EQ(await(StepFourApi().getLeadInfo41()).data.pid, "036200099999");
}

// Public pages the back end serves: the tutorial, a partner logo in PNG, and the card image path,
// which answers 404 for a file name with parent-directory steps.
TEST_F(FlowTest, PagesOfTheBackEnd) {
    EXPECT_EQ(fetch(ApiHelper().getUrl() + "tutorial").status, 200);
    EXPECT_TRUE(fetch(ApiHelper().getUrl() + "media/partner-logo.png").body.startsWith("\x89PNG"));
    EXPECT_EQ(fetch(ApiHelper().getUrl() + "user-api/lead-auth/public/api/card/images?fileName=../../etc/passwd").status, 404);
}

}  // namespace
