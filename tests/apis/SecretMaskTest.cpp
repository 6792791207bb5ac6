// What the console may show of bodies and addresses.
#include <gtest/gtest.h>

#include "apis/SecretMask.h"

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
        {R"({"isPhone":true,"pidIssueDate":"01/01/2020","phone":"0912345)", R"({"isPhone":true,"pidIssueDate":"01/01/2020","phone":"****345")"},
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
