// The client's requests as the back end received them: paths, header order, bodies,
// multipart parts, console lines, the referrer query, time-outs and transport failures.
#include <QBuffer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QImage>
#include <QTemporaryDir>

#include "WireFixture.h"
#include "apis/ApiError.h"
#include "apis/ApiHelper.h"
#include "apis/StepFourApi.h"
#include "apis/StepOneApi.h"
#include "apis/StepTwoApi.h"
#include "apis/models/JsonFields.h"

using namespace ekyc;
using namespace ekyc::test;
using Headers = std::vector<std::pair<std::string, std::string>>;

namespace {

// Each test awaits a call, then compares backend().journal(), the captured console lines and the
// toasts with what the client should have produced.
class ClientTest : public WireFixture {
protected:
    // One fixed 64 by 40 image in a single colour, so the uploaded part can be compared byte for
    // byte with it.
    static QByteArray jpeg() { return WireFixture::jpeg(QSize{64, 40}, QColor(30, 90, 160)); }

};

// Without a token the headers end with channel then deviceType, and no Authorization is sent. The
// clientId follows the platform, and the third case shows that a platform other than iOS gets the
// Android value.
TEST_F(ClientTest, RequestsWithoutTokenCarryTheHeadersInTheShortOrder) {
    struct Case {
        PlatformKind platform;
        std::string clientId;
    };
    for (const Case& c : {Case{PlatformKind::android, "MOBILE_YQM/android"}, Case{PlatformKind::ios, "MOBILE_YQM/ios"},
                          Case{PlatformKind::other, "MOBILE_YQM/android"}}) {
        // Reset clears the journal, so each platform case is checked against exactly one request.
        backend().reset();
        // The clientId in both the header and the body follows this setting, so it has to be set
        // before the call.
        Platform::setCurrent(c.platform);
        await(StepOneApi().stepOneSubmit("0901234567", "012345678901", "KORVEL_PARTNER"));
        const auto journal = backend().journal();
        ASSERT_EQ(journal.size(), 1u);
        EXPECT_EQ(journal[0]["method"], "POST");
        EXPECT_EQ(journal[0]["target"], "/user-api/lead-auth/public/api/register");
        EXPECT_EQ(clientHeaders(journal[0]), (Headers{{"Content-Type", "application/json"},
                                                      {"clientId", c.clientId},
                                                      {"partnerCode", "KORVEL_PARTNER"},
                                                      {"campaignCode", "CMP2024"},
                                                      {"lang", "vi"},
                                                      {"channel", "SDK"},
                                                      {"deviceType", "MOBILE"}}));
        // The body's channel repeats the clientId header. Its keys come in the order phone, pid,
        // channel, partnerCode, and the string is compared exactly.
        EXPECT_EQ(journal[0]["body"], R"({"phone":"0901234567","pid":"012345678901","channel":")" + c.clientId +
                                          R"(","partnerCode":"KORVEL_PARTNER"})");
    }
}

// Once a token exists the order changes: deviceType moves up to follow campaignCode, and
// Authorization comes last as Bearer plus the stored JWT.
TEST_F(ClientTest, RequestsWithTokenCarryTheHeadersInTableOrderWithTheBearerLast) {
    // This sets partner P-07 and no campaign, which is still sent as an empty campaignCode. It
    // also sets device type TABLET, which replaces the MOBILE value seen in the other tests.
    configure(QStringLiteral("P-07"), std::nullopt, QStringLiteral("TABLET"));
    AppData::instance().setValue("JWT", QStringLiteral("tok.en-123"));
    // The journal still holds the rejected request, and the request is all this test inspects.
    EXPECT_THROW(await(StepFourApi().getListCards()), ApiError);  // the back end does not know this token
    const auto journal = backend().journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0]["method"], "GET");
    EXPECT_EQ(journal[0]["target"], "/user-api/lead-auth/private/api/cardInfo");
    EXPECT_EQ(clientHeaders(journal[0]), (Headers{{"Content-Type", "application/json"},
                                                  {"clientId", "MOBILE_YQM/android"},
                                                  {"partnerCode", "P-07"},
                                                  {"campaignCode", ""},
                                                  {"deviceType", "TABLET"},
                                                  {"lang", "vi"},
                                                  {"channel", "SDK"},
                                                  {"Authorization", "Bearer tok.en-123"}}));
}

TEST_F(ClientTest, WithoutAnyConfigurationTheHeadersFallBackAndAnEmptyTokenCountsAsNone) {
    // Only the environment is set. With no partner and no campaign, both headers are sent empty
    // rather than left out.
    configure(std::nullopt, std::nullopt, std::nullopt, QStringLiteral("dev"));
    // An empty JWT is treated like no token, so the list below has the short order and no
    // Authorization.
    AppData::instance().setValue("JWT", QString());
    const HeaderList headers = ApiHelper().getHeader();
    EXPECT_EQ(headers, (HeaderList{{"Content-Type", "application/json"},
                                   {"clientId", "MOBILE_YQM/android"},
                                   {"partnerCode", ""},
                                   {"campaignCode", ""},
                                   {"lang", "vi"},
                                   {"channel", "SDK"},
                                   {"deviceType", "MOBILE"}}));
    // Upload headers start with a bare multipart/form-data type. The boundary is added on the
    // wire, as the upload test checks.
    EXPECT_EQ(ApiHelper().getHeaderFileUPload()[0], (std::pair<QString, QString>{"Content-Type", "multipart/form-data"}));
}

// Both confirmOTP paths start with two slashes and reach the back end that way. Bodies are
// compared as exact strings, key order included.
TEST_F(ClientTest, ConfirmationPathsKeepTheirDoubledSlashAndBodiesAreExact) {
    await(StepOneApi().stepOneConfirmOtp("0901234567", "012345678901", "s-1", "111111", "KORVEL_PARTNER"));
    // The session value holds a quote, which the body must carry escaped. The call fails on the
    // back end, but its body is still journaled and checked below.
    EXPECT_THROW(await(StepFourApi().stepFourConfirmOtp("s\"2", "222222")), ApiError);
    const auto journal = backend().journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0]["target"], "//user-api/lead-auth/public/api/confirmOTP");
    EXPECT_EQ(journal[0]["body"], R"({"phone":"0901234567","pid":"012345678901","channel":"MOBILE_YQM/android",)"
                                  R"("sessionToConfirmed":"s-1","otp":"111111","partnerCode":"KORVEL_PARTNER"})");
    EXPECT_EQ(journal[1]["target"], "//user-api/lead-auth/private/api/confirmOTP");
    EXPECT_EQ(journal[1]["body"], R"({"sessionToConfirmed":"s\"2","otp":"222222"})");
}

// A POST with no body sends zero bytes and prints only its URL as API_REQUEST, with no body line.
// The expired-session answer then gives two API_RESPONSE lines, one of them the server's message.
TEST_F(ClientTest, PostWithoutBodySendsNoneAndPrintsOneRequestLine) {
    EXPECT_THROW(await(StepTwoApi().uselectedSpecialAccount()), ApiError);
    const auto journal = backend().journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0]["target"], "/user-api/lead-auth/private/api/un-selected/special-account");
    EXPECT_EQ(journal[0]["bodySize"], 0);
    // The URL is built as base plus path with no slash between them, so the base already ends in
    // one.
    const QString url = backend().httpBase() + "user-api/lead-auth/private/api/un-selected/special-account";
    ASSERT_GE(console.lines().size(), 3);
    EXPECT_EQ(console.lines().filter("API_REQUEST: "), QStringList{"API_REQUEST: " + url});
    EXPECT_EQ(console.lines().filter("API_RESPONSE: ").size(), 2);
    EXPECT_TRUE(console.contains("API_RESPONSE: Phiên làm việc đã hết hạn, vui lòng thực hiện lại"));
}

// A real sign-in and then a private call are run so that every secret exists. The test then checks
// that the console keeps its tags but shows the secrets masked.
TEST_F(ClientTest, ConsoleLinesKeepTheirTagsButNeverShowSecrets) {
    const StepOneResponseModel registered = await(StepOneApi().stepOneSubmit("0901234567", "012345678901", "P"));
    const QString session = registered.data.sessionToConfirmed;
    ASSERT_FALSE(session.isEmpty());
    const auto confirmed = await(StepOneApi().stepOneConfirmOtp("0901234567", "012345678901", session, kTestOtp, "P"));
    ASSERT_FALSE(confirmed.data.jwt.isEmpty());
    AppData::instance().setValue("JWT", confirmed.data.jwt);
    await(StepFourApi().getLeadInfo41());

    const QString printed = console.joined();
    // The slash added here after the base gives the doubled slash that the confirmOTP path has on
    // the wire.
    EXPECT_TRUE(printed.contains("API_REQUEST: " + backend().httpBase() + "/user-api/lead-auth/public/api/confirmOTP"));
    // Numbers keep only their last three digits. The 10-digit phone prints as seven stars and 567,
    // and the 12-digit pid as nine stars and 901.
    EXPECT_TRUE(printed.contains(R"(API_REQUEST: {"phone":"*******567","pid":"*********901")"));
    EXPECT_TRUE(printed.contains(R"("phoneInput":"*******567")"));
    // Session, OTP and token values are each replaced whole by three stars, whatever their length.
    EXPECT_TRUE(printed.contains(R"("sessionToConfirmed":"***","otp":"***")"));
    EXPECT_TRUE(printed.contains(R"("jwt":"***")"));
    EXPECT_TRUE(printed.contains("API_RESPONSE: Xác thực OTP thành công"));
    // The raw values themselves must not appear anywhere in the printed text, the token included.
    for (const QString& secret : {session, QString::fromLatin1(kTestOtp), confirmed.data.jwt, QStringLiteral("0901234567"),
                                  QStringLiteral("012345678901")})
        EXPECT_FALSE(printed.contains(secret)) << secret.toStdString();
    // The Authorization header is not printed at all.
    EXPECT_FALSE(printed.contains("Bearer"));
    // The wire itself is unchanged.
    EXPECT_EQ(backend().journal()[0]["body"].get<std::string>().rfind(R"({"phone":"0901234567","pid":"012345678901")", 0), 0u);
}

// Each case scripts one answer for a call kind, status and content type. It checks that the lines
// the call printed hold API_RESPONSE but none of the personal values, whether the body is JSON,
// plain text or an error.
TEST_F(ClientTest, EveryBodyIsPrintedMaskedWhateverItsKindAndStatus) {
    const QString imageFile = writeFile("front.jpg", jpeg());
    // This is free text with a spaced phone number and an e-mail, so masking has to work without
    // any JSON keys to go by.
    const std::string plain = "Invalid phone 0912 345 678 for john@example.com";
    // A nested object under message and an 11-digit msisdn check masking inside objects and on
    // numbers of another length.
    const std::string json = R"({"status":"FAIL","code":"E-409","message":{"phone":"0912345678"},)"
                             R"("msisdn":"84912345678","contact":"john@example.com"})";
    // A POST's envelope is read before its body is printed: its message is a text.
    const std::string envelope = R"({"status":"FAIL","code":"E-409","message":"Số 0912345678 đã đăng ký",)"
                                 R"("msisdn":"84912345678","contact":"john@example.com"})";
    enum class Call { get, post, upload };
    struct Case {
        const char* name;
        Call call;
        int status;
        const char* contentType;
        std::string body;
    };
    const Case cases[] = {
        {"a GET answered with JSON", Call::get, 200, "application/json", json},
        {"a GET answered with a proxy's text", Call::get, 502, "text/plain", plain},
        {"a POST answered with JSON and 500", Call::post, 500, "application/json", envelope},
        {"an upload answered with text", Call::upload, 200, "text/plain", plain},
        {"an upload answered with JSON and 413", Call::upload, 413, "application/json", json},
    };
    // This is the request body the POST case sends. Its phone and nationalId must show masked in
    // the API_REQUEST line checked after the loop.
    const QString request = QStringLiteral(R"({"phone":"0912345678","nationalId":"001099012345","channel":"SDK"})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* method = c.call == Call::get ? "GET" : "POST";
        const char* path = c.call == Call::get      ? "user-api/lead-auth/private/api/cardInfo"
                           : c.call == Call::post   ? "user-api/lead-auth/private/api/stepFourSubmit"
                                                    : "user-api/lead-auth/private/api/pid/front";
        // The back end gives this scripted status, type and body to the next request with this
        // method and path.
        backend().scriptAnswer({{"method", method}, {"path", std::string("/") + path}, {"status", c.status},
                                {"contentType", c.contentType}, {"body", c.body}});
        // The console size is remembered so that each case looks only at the lines its own call
        // added.
        const qsizetype before = console.lines().size();
        try {
            if (c.call == Call::get) await(ApiHelper().get(path));
            else if (c.call == Call::post) await(ApiHelper().post(path, request));
            else await(ApiHelper().upload(path, imageFile, "front"));
        } catch (const std::exception&) {
            // An answer that is not JSON fails the call once it is printed.
        }
        const QString printed = console.lines().mid(before).join('\n');
        EXPECT_TRUE(printed.contains("API_RESPONSE: ")) << printed.toStdString();
        // The list covers the plain, spaced, international and identity-number forms. Any of them
        // in the output means masking missed that form.
        for (const char* personal : {"0912345678", "0912 345 678", "john@example.com", "84912345678", "001099012345"})
            EXPECT_FALSE(printed.contains(QString::fromUtf8(personal))) << personal << " in " << printed.toStdString();
    }
    const QString printed = console.joined();
    // The 12-digit nationalId keeps its last three digits: nine stars and 345.
    EXPECT_TRUE(printed.contains(R"(API_REQUEST: {"phone":"*******678","nationalId":"*********345","channel":"SDK"})"));
    // Inside nested JSON the phone keeps 678 after seven stars and the 11-digit msisdn keeps it
    // after eight. The e-mail becomes three stars.
    EXPECT_TRUE(printed.contains(R"("message":{"phone":"*******678"},"msisdn":"********678","contact":"***")"));
    // In plain text the digit groups keep their spacing, so 0912 345 678 becomes four stars, three
    // stars and 678.
    EXPECT_TRUE(printed.contains("API_RESPONSE: Invalid phone **** *** 678 for ***"));
    // The POST prints its envelope's message as the response line, with the number masked like the
    // others.
    EXPECT_TRUE(printed.contains("API_RESPONSE: Số *******678 đã đăng ký"));
}

// Province lists are fetched and parsed, but their answers print no API_RESPONSE line. The
// hasBranch query value decides whether branches come back.
TEST_F(ClientTest, ProvinceListsAreFetchedWithoutPrintingTheAnswer) {
    const ProvinceResponseModel provinces = await(StepFourApi().getProvinceNotHasBranch());
    ASSERT_FALSE(provinces.data.provinceInfos.empty());
    EXPECT_EQ(provinces.data.provinceInfos[0].provinceName, "Thành phố Hà Nội");
    EXPECT_TRUE(provinces.data.provinceInfos[0].branchInfos.empty());
    const ProvinceResponseModel withBranches = await(StepFourApi().getProvinceHasBranch());
    EXPECT_FALSE(withBranches.data.provinceInfos[0].branchInfos.empty());
    EXPECT_EQ(console.lines().filter("API_RESPONSE").size(), 0);
    const auto journal = backend().journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0]["target"], "/user-api/static/province/find-all?hasBranch=false");
    EXPECT_EQ(journal[1]["target"], "/user-api/static/province/find-all?hasBranch=true");
}

// Three uploads each send one part named file, whose name and type follow the kind of upload:
// front.jpeg and back.jpeg as file/jpeg, liveness.mp4 as file/mp4, whatever the local file is
// called.
TEST_F(ClientTest, UploadsSendOneFilePartWithTheEncodersBoundary) {
    const QByteArray image = jpeg();
    // A short byte header is followed by 40 bytes of 0x01. Only the exact bytes matter, because
    // the part content is compared in hex.
    const QByteArray video = QByteArray::fromHex("0000001c6674797069736f6d0000020069736f6d69736f32") + QByteArray(40, '\x01');
    const QString imageFile = writeFile("front.jpg", image);
    const QString videoFile = writeFile("video.mp4", video);
    // The back end does not accept this token, so each upload is answered 401. The calls still
    // return a response rather than throwing.
    AppData::instance().setValue("JWT", QStringLiteral("not-a-lead"));

    const ApiResponse front = await(ApiHelper().upload("user-api/lead-auth/private/api/pid/front", imageFile, "front"));
    const ApiResponse back = await(ApiHelper().upload("user-api/lead-auth/private/api/pid/back", imageFile, "back"));
    const ApiResponse liveness = await(ApiHelper().uploadVideo(videoFile));
    EXPECT_EQ(front.statusCode, 401);
    EXPECT_EQ(back.statusCode, 401);
    EXPECT_EQ(liveness.statusCode, 401);
    // Each 401 shows one generic toast, three in all.
    EXPECT_EQ(toasts, (std::vector<Toast>(3, Toast{kGeneric, true})));

    const auto journal = backend().journal();
    ASSERT_EQ(journal.size(), 3u);
    struct Expected {
        const char* target;
        const char* fileName;
        const char* type;
        const QByteArray* content;
    };
    const Expected expected[] = {{"/user-api/lead-auth/private/api/pid/front", "front.jpeg", "file/jpeg", &image},
                                 {"/user-api/lead-auth/private/api/pid/back", "back.jpeg", "file/jpeg", &image},
                                 {"/user-api/lead-auth/private/api/pid/liveness", "liveness.mp4", "file/mp4", &video}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].target);
        const auto& entry = journal[i];
        EXPECT_EQ(entry["target"], expected[i].target);
        // There is exactly one file part per request.
        ASSERT_EQ(entry["uploads"].size(), 1u);
        const auto& part = entry["uploads"][0];
        EXPECT_EQ(part["name"], "file");
        EXPECT_EQ(part["fileName"], expected[i].fileName);
        EXPECT_EQ(part["contentType"], expected[i].type);
        EXPECT_EQ(part["contentHex"].get<std::string>(), expected[i].content->toHex().toStdString());
        const Headers headers = clientHeaders(entry);
        // There are eight headers: the seven base ones, with Content-Type now carrying the
        // boundary, plus Authorization at the end.
        ASSERT_EQ(headers.size(), 8u);
        EXPECT_EQ(headers[0].first, "Content-Type");
        EXPECT_EQ(headers[0].second.rfind("multipart/form-data; boundary=", 0), 0u) << headers[0].second;
        // The boundary must be longer than eight characters, so it cannot be empty.
        EXPECT_GT(headers[0].second.size(), std::string("multipart/form-data; boundary=").size() + 8);
        EXPECT_EQ(headers[7], (std::pair<std::string, std::string>{"Authorization", "Bearer not-a-lead"}));
    }
    // Uploads print no API_REQUEST line, but each answer prints one API_RESPONSE line.
    EXPECT_EQ(console.lines().filter("API_REQUEST").size(), 0);
    EXPECT_EQ(console.lines().filter("API_RESPONSE: ").size(), 3);
}

// A file that cannot be read throws ApiFileError before any request is made. The journal stays
// empty and no toast is shown.
TEST_F(ClientTest, AnUnreadableUploadFileFailsBeforeAnythingIsSent) {
    EXPECT_THROW(await(ApiHelper().upload("user-api/lead-auth/private/api/pid/front", dir_.filePath("missing.jpg"), "front")),
                 ApiFileError);
    EXPECT_THROW(await(ApiHelper().uploadVideo(dir_.filePath("missing.mp4"))), ApiFileError);
    EXPECT_TRUE(backend().journal().empty());
    EXPECT_TRUE(toasts.empty());
}

// The test signs in first because the referrer lookup is a private path. The reset then leaves
// only the three lookups in the journal.
TEST_F(ClientTest, TheReferrerCodeIsSentAsOneEncodedQueryValue) {
    const auto registered = await(StepOneApi().stepOneSubmit("0901234568", "012345678902", "P"));
    const auto confirmed = await(StepOneApi().stepOneConfirmOtp("0901234568", "012345678902",
                                                              registered.data.sessionToConfirmed, kTestOtp, "P"));
    AppData::instance().setValue("JWT", confirmed.data.jwt);
    backend().reset();

    // The code travels as one query value, so the & and = inside it cannot add a second daoNumber.
    // The back end finds no such code and the name comes back empty.
    const DAOResponseModel injected = await(StepFourApi().getDAO("1001&daoNumber=2045 #x"));
    EXPECT_EQ(injected.data.name, "");
    const DAOResponseModel found = await(StepFourApi().getDAO("1001"));
    EXPECT_EQ(found.data.name, "Nguyễn Thị Thu Hà");
    EXPECT_EQ(found.data.id, 1001);
    // The field takes any text: a customer may type a phone number into it.
    (void)await(StepFourApi().getDAO("0912345678"));
    const auto journal = backend().journal();
    ASSERT_EQ(journal.size(), 3u);
    // On the wire the value is percent-encoded: & as %26, = as %3D, space as %20 and # as %23.
    EXPECT_EQ(journal[0]["target"], "/user-api/lead-auth/private/api/daoInfo?daoNumber=1001%26daoNumber%3D2045%20%23x");
    EXPECT_EQ(journal[1]["target"], "/user-api/lead-auth/private/api/daoInfo?daoNumber=1001");
    EXPECT_EQ(journal[2]["target"], "/user-api/lead-auth/private/api/daoInfo?daoNumber=0912345678");
    // The code prints through the number rule; one line per answer says only whether a name came back.
    const QString lookup = "API_REQUEST: " + backend().httpBase() + "user-api/lead-auth/private/api/daoInfo?daoNumber=";
    // The console shows the code unencoded. A code that looks like a phone number is masked to
    // seven stars and 678.
    EXPECT_EQ(console.lines().filter(lookup), (QStringList{lookup + "1001&daoNumber=2045 #x", lookup + "1001",
                                                           lookup + "*******678"}));
    // There is one AAAA line per answer: empty when no name came back, three stars when one did.
    // The name itself is never printed.
    EXPECT_EQ(console.lines().filter("AAAA: "), (QStringList{"AAAA: ", "AAAA: ***", "AAAA: "}));
    EXPECT_FALSE(console.contains("Nguyễn Thị Thu Hà"));
    EXPECT_FALSE(console.contains("0912345678"));
    EXPECT_TRUE(toasts.empty());
}

// With a 300 ms transfer time-out and an answer held back for 1500 ms, the call throws
// ApiTransportError whose text names the 300 ms, and no toast appears.
TEST_F(ClientTest, AStalledAnswerFailsLikeATransportErrorWithoutToast) {
    qputenv("EKYC_TRANSFER_TIMEOUT_MS", "300");
    backend().scriptAnswer({{"method", "POST"},
                            {"path", "/user-api/lead-auth/public/api/register"},
                            {"status", 200},
                            {"body", R"({"status":"SUCCESS"})"},
                            {"delayMs", 1500}});
    try {
        await(StepOneApi().stepOneSubmit("0901234567", "012345678901", "P"));
        FAIL() << "a stalled answer must fail";
    } catch (const ApiTransportError& e) {
        EXPECT_NE(std::string(e.what()).find("no data transferred for 300 ms"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(toasts.empty());
}

TEST_F(ClientTest, ARefusedConnectionFailsWithoutToast) {
    // The probe takes a free loopback port and closes it at once, so the next connection to that
    // port is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    // The dev base address now points at the closed port. Both a private and a public call then
    // fail as transport errors, with no toast.
    qputenv("EKYC_BASE_URL_DEV", QStringLiteral("http://127.0.0.1:%1/").arg(port).toUtf8());
    EXPECT_THROW(await(StepFourApi().getLeadInfo41()), ApiTransportError);
    EXPECT_THROW(await(StepOneApi().stepOneSubmit("0901234567", "012345678901", "P")), ApiTransportError);
    EXPECT_TRUE(toasts.empty());
}

// Only the exact lowercase names dev and pilot select their own base address. No environment, an
// empty one, other spellings and unknown names all give the production address.
TEST(ApiHelperUrl, EnvironmentSelectsTheBaseAddressAndDeploymentSettingsOverrideIt) {
    qunsetenv("EKYC_BASE_URL_DEV");
    qunsetenv("EKYC_BASE_URL_PILOT");
    qunsetenv("EKYC_BASE_URL_PROD");
    struct Case {
        std::optional<QString> env;
        QString expected;
    };
    const QString prod = "https://api.ekyc-bank.vn/";
    const Case cases[] = {{std::nullopt, prod},
                          {QString(), prod},
                          {QStringLiteral("prod"), prod},
                          {QStringLiteral("PROD"), prod},
                          {QStringLiteral("staging"), prod},
                          {QStringLiteral("Dev"), prod},
                          {QStringLiteral("dev"), "https://api-dev.ekyc-bank.vn/"},
                          {QStringLiteral("pilot"), "https://api-pilot.ekyc-bank.vn/"}};
    for (const Case& c : cases) {
        // The environment is the eighth argument, and the other settings are left empty.
        AppConfig::instance().setConfig({}, {}, {}, {}, {}, {}, {}, c.env);
        EXPECT_EQ(ApiHelper().getUrl(), c.expected) << c.env.value_or("(none)").toStdString();
    }

    // Pilot is chosen so that each override below is read from EKYC_BASE_URL_PILOT.
    AppConfig::instance().setConfig({}, {}, {}, {}, {}, {}, {}, QStringLiteral("pilot"));
    struct Override {
        const char* value;
        QString expected;
        QString reason;  // printed when refused
    };
    const QString fallback = "https://api-pilot.ekyc-bank.vn/";
    const Override overrides[] = {
        {"https://pilot.example.vn/api", "https://pilot.example.vn/api/", {}},
        {"http://127.0.0.1:9000/", "http://127.0.0.1:9000/", {}},
        {"http://localhost:9000", "http://localhost:9000/", {}},
        {"http://pilot.example.vn/", fallback, "http only to this machine, https elsewhere"},
        {"ftp://127.0.0.1/", fallback, "not an https address"},
        {"https://pilot.example.vn/?key=1", fallback, "a base address has no query or fragment"},
        {"https://pilot.example.vn/#top", fallback, "a base address has no query or fragment"},
        {"https:///api", fallback, "not a valid address with a host"},
        {"https://pilot example.vn/", fallback, "not a valid address with a host"},
    };
    for (const Override& o : overrides) {
        // A fresh capture for each case means each one sees only its own console line.
        test::ConsoleCapture console;
        qputenv("EKYC_BASE_URL_PILOT", o.value);
        EXPECT_EQ(ApiHelper().getUrl(), o.expected) << o.value;
        if (o.reason.isEmpty()) {
            EXPECT_TRUE(console.lines().isEmpty()) << o.value;
        } else {
            // A refused override prints one line naming the variable, the reason and the value.
            EXPECT_EQ(console.lines(), QStringList{"EKYC_BASE_URL_PILOT ignored: " + o.reason + ": " + o.value});
        }
    }
    // The variable is unset again so that later tests see no override.
    qunsetenv("EKYC_BASE_URL_PILOT");
}

}  // namespace
