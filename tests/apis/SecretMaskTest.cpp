// What the console may show of bodies and addresses.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "apis/SecretMask.h"
#include "platform/Console.h"

using namespace ekyc;

TEST(SecretMask, BodiesLoseTheValuesOfSecretMembers) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {R"({"phone":"0901","otp":"123456","sessionToConfirmed":"abc"})", R"({"phone":"*901","otp":"***","sessionToConfirmed":"***"})"},
        {R"({"status":"SUCCESS","data":{"sessionId":"9f2c","lastStep":"A"}})", R"({"status":"SUCCESS","data":{"sessionId":"***","lastStep":"A"}})"},
        {R"({"status":"SUCCESS","data":{"jwt":"eyJ.a.b","lastStep":"1"}})", R"({"status":"SUCCESS","data":{"jwt":"***","lastStep":"1"}})"},
        {R"({"answerQuestion" : "Con mèo \"Mướp\"", "x":1})", R"({"answerQuestion" : "***", "x":1})"},
        {R"({"otp":123456,"jwt":null,"sessionToConfirmed":{"a":["}"]},"k":2})", R"({"otp":"***","jwt":"***","sessionToConfirmed":"***","k":2})"},
        {R"({"j\u0077t":"escaped key","note":"the word \"jwt\": stays"})", R"({"j\u0077t":"***","note":"the word \"jwt\": stays"})"},
        {R"({"message":"otp","jwt":"tok)", R"({"message":"otp","jwt":"***")"},
        {"<html>jwt: 1</html>", "<html>jwt: 1</html>"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SecretMask::body(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

TEST(SecretMask, PhoneAndIdentityNumbersKeepTheirLastThreeCharacters) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {R"({"phone":"0912345678","pid":"079090001234","channel":"MOBILE"})", R"({"phone":"*******678","pid":"*********234","channel":"MOBILE"})"},
        {R"({"data":{"phoneInput":"0912345678","phoneDB":"091****678","phoneT24":"0988777666"}})",
         R"({"data":{"phoneInput":"*******678","phoneDB":"*******678","phoneT24":"*******666"}})"},
        {R"({"pid":123456789,"phone":null})", R"({"pid":"******789","phone":"***"})"},
        {R"({"phone":"12","pid":""})", R"({"phone":"12","pid":""})"},
        {R"({"phone":"09\u0031234\"567"})", R"({"phone":"*******567"})"},
        {R"({"isPhone":true,"pidIssueDate":"01/01/2020","phone":"0912345)", R"({"isPhone":true,"pidIssueDate":"***","phone":"****345")"},
    };
    for (const Case& c : cases) EXPECT_EQ(SecretMask::body(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

TEST(SecretMask, MessagesHideLongNumbersButTheirLastThreeDigits) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Mã OTP đã được gửi đến số điện thoại 0901234567", "Mã OTP đã được gửi đến số điện thoại *******567"},
        {"CCCD 079090001234, CMND 123456789.", "CCCD *********234, CMND ******789."},
        {"Phí 100,000,000 VND, mã 12345678", "Phí 100,000,000 VND, mã 12345678"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SecretMask::text(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
        const std::string body = std::string(R"({"message":")") + c.in + R"(","data":{"account":"0901234567"}})";
        const std::string masked = std::string(R"({"message":")") + c.out + R"(","data":{"account":"0901234567"}})";
        EXPECT_EQ(SecretMask::body(QString::fromStdString(body)).toStdString(), masked) << c.in;
    }
}

TEST(SecretMask, AddressesLoseTheirTokenQueryValue) {
    EXPECT_EQ(SecretMask::url("https://api.ekyc-bank.vn/contract?token=eyJ.a.b"), "https://api.ekyc-bank.vn/contract?token=***");
    EXPECT_EQ(SecretMask::url("https://h/x?a=1&token=t&b=2"), "https://h/x?a=1&token=***&b=2");
    EXPECT_EQ(SecretMask::url("https://h/daoInfo?daoNumber=1001"), "https://h/daoInfo?daoNumber=1001");
}

TEST(SecretMask, AnswersOfEveryKindLoseThePersonalData) {
    const std::string jpeg = "/9j/4AAQSkZJRgABAQ" + std::string(400, 'Q') + "==";
    struct Case {
        const char* kind;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"front of the card",
         R"({"status":"SUCCESS","data":{"pid":"079090001234","name":"NGUYỄN VĂN AN","dob":"01/02/1990",)"
         R"("address":"Số 5 Láng Hạ, Đống Đa, Hà Nội","home":"Hà Nội","residentialStreet":"Số 5 Láng Hạ",)"
         R"("residentialWardCode":"00171","sex":"Nam","croppedImage":")" + jpeg + R"("}})",
         R"({"status":"SUCCESS","data":{"pid":"*********234","name":"***","dob":"***",)"
         R"("address":"***","home":"***","residentialStreet":"***",)"
         R"("residentialWardCode":"***","sex":"Nam","croppedImage":"<base64 JPEG image, 420 B>"}})"},
        {"lead for the personal details",
         R"({"data":{"fullName":"Nguyễn Văn An","dob":"01/02/1990","currentAddress":"12 Hàng Bạc",)"
         R"("currentProvince":"Hà Nội","isUseCurAddress":true,"email":"an@example.vn","gender":"0"}})",
         R"({"data":{"fullName":"***","dob":"***","currentAddress":"***",)"
         R"("currentProvince":"***","isUseCurAddress":true,"email":"***","gender":"0"}})"},
        {"lead for the services",
         R"({"data":{"userNameRegisterZuv":"0912345678","vekUserName":"an.nguyen","emailRegisterZuv":"an@example.vn",)"
         R"("accountNumber":"0912345678","receiveAtHomeDetail":"Số 5","addressReceiveCard":"Hà Nội","secretQuestion":"SQM"}})",
         R"({"data":{"userNameRegisterZuv":"***","vekUserName":"***","emailRegisterZuv":"***",)"
         R"("accountNumber":"*******678","receiveAtHomeDetail":"***","addressReceiveCard":"***","secretQuestion":"SQM"}})"},
        {"final answer",
         R"({"status":"SUCCESS","data":{"accountNumber":"7776868","van":"9704123456789","debitCardNumber":"970412******1234",)"
         R"("cif":"10293847","fullName":"Nguyễn Văn An","addressBranch":"1 Tràng Thi","fee":"5,000,000"}})",
         R"({"status":"SUCCESS","data":{"accountNumber":"****868","van":"**********789","debitCardNumber":"*************234",)"
         R"("cif":"*****847","fullName":"***","addressBranch":"1 Tràng Thi","fee":"5,000,000"}})"},
        {"referrer", R"({"data":{"daoCode":"2045","name":"Phạm Quốc Bảo"}})", R"({"data":{"daoCode":"2045","name":"***"}})"},
        {"final answer handed to the host as text",
         R"({"data":"{\"accountNumber\":\"0912345678\",\"fullName\":\"Nguyễn Văn An\",\"sessionId\":\"s1\"}"})",
         R"({"data":"{\"accountNumber\":\"*******678\",\"fullName\":\"***\",\"sessionId\":\"***\"}"})"},
        {"province list", R"({"data":{"provinceInfos":[{"provinceName":"Hà Nội","provinceCode":"01"}]}})",
         R"({"data":{"provinceInfos":[{"provinceName":"Hà Nội","provinceCode":"01"}]}})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SecretMask::body(QString::fromStdString(c.in)).toStdString(), c.out) << c.kind;
}

TEST(SecretMask, FreeTextsLoseLongBase64EmailsAndTokens) {
    const QString png = "iVBORw0KGgo" + QString(3000, 'A');
    EXPECT_EQ(SecretMask::text("ảnh " + png + " hết").toStdString(), "ảnh <base64 PNG image, 3 KB> hết");
    EXPECT_EQ(SecretMask::text(QString(300, 'x')).toStdString(), "<base64, 300 B>");
    EXPECT_EQ(SecretMask::text(QString(200, 'x')).toStdString(), QString(200, 'x').toStdString()) << "a short run is left";
    EXPECT_EQ(SecretMask::text("gửi tới an.nguyen@example.com.vn nhé").toStdString(), "gửi tới *** nhé");
    EXPECT_EQ(SecretMask::text("CCCD079090001234").toStdString(), "CCCD*********234");
    EXPECT_EQ(SecretMask::anyText(R"(loaded https://h/contract?token=eyJ.a.b {"fullName":"An"})").toStdString(),
              R"(loaded https://h/contract?token=*** {"fullName":"***"})");
}

TEST(SecretMask, MembersAreKnownByTheirFamilyWhateverTheirSpelling) {
    struct Case {
        const char* member;
        const char* value;
        const char* shown;
    };
    const Case cases[] = {
        // Secrets, whole.
        {"token", R"("eyJ.a.b")", R"("***")"},
        {"accessToken", R"("eyJ.a.b")", R"("***")"},
        {"refresh_token", R"("r-1")", R"("***")"},
        {"JWT", R"("eyJ.a.b")", R"("***")"},
        {"otpCode", R"("123456")", R"("***")"},
        {"OTP", "123456", R"("***")"},
        {"SessionId", R"("9f2c")", R"("***")"},
        {"password", R"("hunter2")", R"("***")"},
        // The customer's names, birth date, addresses and e-mail, whole.
        {"FullName", R"("Nguyễn Văn An")", R"("***")"},
        {"customerName", R"("Nguyễn Văn An")", R"("***")"},
        {"userName", R"("an.nguyen")", R"("***")"},
        {"dateOfBirth", R"("01/02/1990")", R"("***")"},
        {"DOB", R"("01/02/1990")", R"("***")"},
        {"permanentAddress", R"("Số 5 Láng Hạ")", R"("***")"},
        {"hometown", R"("Hà Nội")", R"("***")"},
        {"eMail", R"("an@example.vn")", R"("***")"},
        {"EmailAddress", R"("an@example.vn")", R"("***")"},
        // The identity card's own details, whole.
        {"doe", R"("01/02/2035")", R"("***")"},
        {"issueDate", R"("01/02/2021")", R"("***")"},
        {"pidIssueDate", R"("01/02/2021")", R"("***")"},
        {"issueLoc", R"("Cục Cảnh sát QLHC về TTXH")", R"("***")"},
        {"pidIssueLoc", R"("Cục Cảnh sát QLHC về TTXH")", R"("***")"},
        {"nationality", R"("Việt Nam")", R"("***")"},
        {"placeOfOrigin", R"("Hà Nội")", R"("***")"},
        {"expiryDate", R"("01/02/2035")", R"("***")"},
        {"pidExpiredDate", R"("01/02/2035")", R"("***")"},
        // Numbers that identify the customer keep their last three characters.
        {"phoneNumber", R"("0912345678")", R"("*******678")"},
        {"PHONE", R"("0912345678")", R"("*******678")"},
        {"mobile", R"("0912345678")", R"("*******678")"},
        {"idNumber", R"("079090001234")", R"("*********234")"},
        {"PID", R"("079090001234")", R"("*********234")"},
        {"cardNumber", R"("9704123456781234")", R"("*************234")"},
        {"accountNo", R"("0912345678")", R"("*******678")"},
        {"passport", R"("B1234567")", R"("*****567")"},
        // What tells what happened, and public places and products, stays.
        {"status", R"("SUCCESS")", R"("SUCCESS")"},
        {"code", R"("LEAD-01")", R"("LEAD-01")"},
        {"path", R"("/user-api/lead-auth/public/api/register")", R"("/user-api/lead-auth/public/api/register")"},
        {"requestId", R"("ef498950-d757")", R"("ef498950-d757")"},
        {"lastStep", R"("3-3")", R"("3-3")"},
        {"lastStepName", R"("Thông tin cá nhân")", R"("Thông tin cá nhân")"},
        {"provinceName", R"("Thành phố Hà Nội")", R"("Thành phố Hà Nội")"},
        {"districtName", R"("Quận Ba Đình")", R"("Quận Ba Đình")"},
        {"wardName", R"("Phường Phúc Xá")", R"("Phường Phúc Xá")"},
        {"branchName", R"("Korvel Bank - Chi nhánh Đà Nẵng")", R"("Korvel Bank - Chi nhánh Đà Nẵng")"},
        {"receiveCardBranchAddress", R"("1 Tràng Thi")", R"("1 Tràng Thi")"},
        {"cardName", R"("Korvel Platinum")", R"("Korvel Platinum")"},
        {"gender", R"("0")", R"("0")"},
        {"secretQuestion", R"("SQM")", R"("SQM")"},
        // A flag says nothing of the customer.
        {"isYqmUserNamelExist", "true", "true"},
        {"isPhone", "false", "false"},
    };
    for (const Case& c : cases) {
        const QString in = QStringLiteral(R"({"%1":%2,"lang":"vi"})").arg(c.member, QString::fromUtf8(c.value));
        const QString out = QStringLiteral(R"({"%1":%2,"lang":"vi"})").arg(c.member, QString::fromUtf8(c.shown));
        EXPECT_EQ(SecretMask::body(in).toStdString(), out.toStdString()) << c.member;
    }
}

namespace {

// The text shown before the note of what was left out, and how much that was (0 without a note).
std::pair<QString, qsizetype> splitNote(const QString& cut) {
    static const QRegularExpression note(QStringLiteral(" \\[\\.\\.\\. (\\d+) more characters not shown\\]$"));
    const QRegularExpressionMatch match = note.match(cut);
    if (!match.hasMatch()) return {cut, 0};
    return {cut.left(match.capturedStart()), match.captured(1).toLongLong()};
}

}  // namespace

TEST(SecretMask, ACutComesAfterTheMaskingAndShowsNoPartOfAMaskedValue) {
    const QString jpeg = "/9j/4AAQSkZJRgABAQ" + QString(400, 'Q') + "==";
    const QString body = QString::fromUtf8(
                             R"({"status":"SUCCESS","message":"Gọi 0912345678 hoặc an.nguyen@example.vn nhé","data":{)"
                             R"("phone":"0987654321","pid":"079090001234","fullName":"Nguyễn Văn An","sex":"Nam",)"
                             R"("croppedImage":")") +
                         jpeg +
                         QString::fromUtf8(R"(","result":"{\"accountNumber\":\"0912345678\",\"dob\":\"01/02/1990\"}",)"
                                           R"("address":"Số 5 Láng Hạ","lastStep":"3-3"}})");
    const QString whole = SecretMask::body(body);
    ASSERT_EQ(splitNote(whole).second, 0);
    for (qsizetype bound = 0; bound <= whole.size() + 1; ++bound) {
        const auto [shown, leftOut] = splitNote(SecretMask::body(body, bound));
        EXPECT_LE(shown.size(), bound);
        EXPECT_TRUE(whole.startsWith(shown)) << bound << ": " << shown.toStdString();
        EXPECT_EQ(leftOut == 0, shown == whole) << bound;
    }

    const QString message = QString::fromUtf8("Gọi 0912345678 hoặc gửi an.nguyen@example.vn trước 17:00, mã ") +
                            QString(300, 'A') + " hết";
    const QString wholeMessage = SecretMask::text(message);
    for (qsizetype bound = 0; bound <= wholeMessage.size() + 1; ++bound) {
        const auto [shown, leftOut] = splitNote(SecretMask::text(message, bound));
        EXPECT_LE(shown.size(), bound);
        EXPECT_TRUE(wholeMessage.startsWith(shown)) << bound << ": " << shown.toStdString();
        EXPECT_EQ(leftOut == 0, shown == wholeMessage) << bound;
    }
}

TEST(SecretMask, ACutSaysHowMuchOfTheTextWasLeftOut) {
    struct Case {
        const char* name;
        QString text;
        qsizetype bound;
        QString shown;
        qsizetype leftOut;
    };
    const QString plain = QStringLiteral(R"({"note":")") + QString(100, 'x') + QStringLiteral(R"("})");
    const Case cases[] = {
        {"shown as it is", plain, 40, plain.left(40), plain.size() - 40},
        {"a masked value that does not fit", QStringLiteral(R"({"phone":"0912345678","x":1})"), 12,
         QStringLiteral(R"({"phone":)"), 19},
        {"a masked value that fits", QStringLiteral(R"({"phone":"0912345678","x":1})"), 21,
         QStringLiteral(R"({"phone":"*******678")"), 7},
        // Printed as "{\n  "note": "xxxxxx": the line break takes two characters of the bound.
        {"line breaks count as they are printed", QStringLiteral("{\n  \"note\": \"") + QString(100, 'x') + "\"\n}", 20,
         QStringLiteral("{\n  \"note\": \"xxxxxx"), 97},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SecretMask::body(c.text, c.bound).toStdString(),
                  (c.shown + Console::leftOutNote(c.leftOut)).toStdString())
            << c.name;
    }
}

TEST(SecretMask, AnAddressIsFoundWhereverItStartsAndACutKeepsWholeCharacters) {
    enum class Scan { freeText, body };
    struct Case {
        const char* name;
        Scan scan;
        QString in;
        qsizetype bound;
        QString out;
    };
    const qsizetype whole = SecretMask::kWhole;
    const QString smiley = QString::fromUtf8("😀");
    const auto cut = [](const char* shown, qsizetype leftOut) { return QString::fromUtf8(shown) + Console::leftOutNote(leftOut); };
    const Case cases[] = {
        {"after =", Scan::freeText, "Invalid email=john.doe@example.com", whole, "Invalid email=***"},
        {"after /", Scan::freeText, "https://h/reset/john.doe@example.com", whole, "https://h/reset/***"},
        {"after an escaped /", Scan::freeText, "reset\\/john.doe@example.com", whole, "reset\\/***"},
        {"after :", Scan::freeText, "mailto:john.doe@example.com", whole, "mailto:***"},
        {"after (", Scan::freeText, "(john.doe@example.com)", whole, "(***)"},
        {"after a quote", Scan::freeText, "to 'john.doe@example.com' or \"an@example.vn\"", whole, "to '***' or \"***\""},
        {"after a space", Scan::freeText, "to john.doe@example.com now", whole, "to *** now"},
        {"at the start", Scan::freeText, "john.doe@example.com.", whole, "***."},
        {"after a long number", Scan::freeText, "0912345678=john.doe@example.com", whole, "*******678=***"},
        {"after a long base64 run", Scan::freeText, QString(300, 'Q') + "=/john.doe@example.com", whole,
         "<base64, 302 B>***"},
        {"inside a message member", Scan::body, R"({"message":"Sent to email=john.doe@example.com","x":1})", whole,
         R"({"message":"Sent to email=***","x":1})"},
        {"at a cut before it", Scan::freeText, "to=john.doe@example.com", 5, cut("to=", 20)},
        {"at a cut after it", Scan::freeText, "to=john.doe@example.com!", 6, cut("to=***", 1)},
        {"at a cut, inside a message member", Scan::body, R"({"message":"email=john.doe@example.com"})", 20,
         cut(R"({"message":"email=)", 22)},
        {"a cut before a character of two halves", Scan::freeText, "abc " + smiley + "xyz", 5, cut("abc ", 5)},
        {"a cut after it", Scan::freeText, "abc " + smiley + "xyz", 6, cut("abc 😀", 3)},
        {"a cut before it, inside a message member", Scan::body, R"({"message":"abc )" + smiley + R"(xyz"})", 17,
         cut(R"({"message":"abc )", 7)},
    };
    for (const Case& c : cases) {
        const QString masked = c.scan == Scan::body ? SecretMask::body(c.in, c.bound) : SecretMask::text(c.in, c.bound);
        EXPECT_EQ(masked.toStdString(), c.out.toStdString()) << c.name;
    }
}
