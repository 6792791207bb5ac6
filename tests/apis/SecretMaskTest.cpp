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
        {R"({"status":"SUCCESS","data":{"sessionId":"9f2c","fullName":"A"}})", R"({"status":"SUCCESS","data":{"sessionId":"***","fullName":"A"}})"},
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
