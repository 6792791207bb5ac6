// What the console may show of bodies and addresses.
#include <gtest/gtest.h>

#include "apis/SecretMask.h"

using namespace ekyc;

TEST(SecretMask, BodiesLoseTheValuesOfSecretMembersOnly) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {R"({"phone":"0901","otp":"123456","sessionToConfirmed":"abc"})", R"({"phone":"0901","otp":"***","sessionToConfirmed":"***"})"},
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

TEST(SecretMask, AddressesLoseTheirTokenQueryValue) {
    EXPECT_EQ(SecretMask::url("https://api.ekyc-bank.vn/contract?token=eyJ.a.b"), "https://api.ekyc-bank.vn/contract?token=***");
    EXPECT_EQ(SecretMask::url("https://h/x?a=1&token=t&b=2"), "https://h/x?a=1&token=***&b=2");
    EXPECT_EQ(SecretMask::url("https://h/daoInfo?daoNumber=1001"), "https://h/daoInfo?daoNumber=1001");
}
