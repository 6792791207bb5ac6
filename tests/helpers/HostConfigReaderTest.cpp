/*
 * Checks that HostConfigReader::parse turns a JSON object text into a HostConfig whose members may
 * be unset. It also checks that request asks the host over the "config" channel, prints a start
 * line and a result line, and gives an empty result when the answer does not parse. The ratio
 * table shows how logo_ratio is read: a JSON number is kept, negatives included; any other
 * non-null type gives 1.0; null or absence leaves it unset. For the string members, a wrong type
 * rejects the whole answer, as do a non-object, text that is not JSON, or an answer that is not a
 * text.
 */
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include "support/TestSupport.h"

#include "helpers/HostConfigReader.h"
#include "platform/MethodChannel.h"
#include "support/TestSupport.h"

using namespace ekyc;

TEST(HostConfigReader, ReadsEachMemberByItsType) {
    const HostConfig full = HostConfigReader::parse(QString(
        R"({"partner_code":"P01","color":"#00A651","device_type":"MOBILE","logo":"https://l/x.png",)"
        R"("referral_code":"R9","campaign_id":"C7","logo_ratio":2.5,"env":"dev"})"));
    EXPECT_EQ(full.partnerCode, QString("P01"));
    EXPECT_EQ(full.color, QString("#00A651"));
    EXPECT_EQ(full.deviceType, QString("MOBILE"));
    EXPECT_EQ(full.logo, QString("https://l/x.png"));
    EXPECT_EQ(full.referralCode, QString("R9"));
    EXPECT_EQ(full.campaignId, QString("C7"));
    EXPECT_EQ(full.logoRatio, 2.5);
    EXPECT_EQ(full.env, QString("dev"));

    struct RatioCase {
        const char* json;
        std::optional<double> ratio;
    };
    // The string "2" gives 1.0, not 2, so a numeric string is not converted to its number.
    const RatioCase ratios[] = {
        {R"({"logo_ratio":2})", 2.0},       {R"({"logo_ratio":"2"})", 1.0}, {R"({"logo_ratio":true})", 1.0},
        {R"({"logo_ratio":[2]})", 1.0},     {R"({"logo_ratio":null})", std::nullopt},
        {R"({})", std::nullopt},            {R"({"logo_ratio":-3})", -3.0},
    };
    for (const auto& c : ratios) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(HostConfigReader::parse(QString(c.json)).logoRatio, c.ratio);
    }
    // A null string member reads as unset, the same as when the member is absent.
    EXPECT_EQ(HostConfigReader::parse(QString(R"({"color":null})")).color, std::nullopt);
}

TEST(HostConfigReader, RejectsTheWholeAnswerOnAWrongType) {
    // Each case breaks one rule: a number or an object or an array where a string belongs, a
    // top-level array, text that is not JSON, and an unterminated object.
    for (const char* bad : {R"({"color":12})", R"({"env":{}})", R"({"partner_code":["P"]})", "[1,2]", "not json",
                            R"({"logo":"x")"}) {
        SCOPED_TRACE(bad);
        EXPECT_ANY_THROW(HostConfigReader::parse(QString(bad)));
    }
    // parse is handed a QVariantMap instead of a QString here, and it throws because only a text
    // answer is accepted.
    EXPECT_ANY_THROW(HostConfigReader::parse(QVariantMap{{"color", "#fff"}})) << "the answer must be a text";
}

TEST(HostConfigReader, RequestPrintsTheExchangeAndStoresNothingOnFailure) {
    LocalBinaryMessenger messenger;
    BinaryMessenger::setDefaultMessenger(&messenger.moduleSide());
    QString answer = R"({"color":"#112233","logo_ratio":3})";
    MethodChannel(QStringLiteral("config"), &messenger.hostSide()).setMethodCallHandler([&](const MethodCall&) {
        return QVariant(answer);
    });

    test::ConsoleCapture console;
    // test::await drives the request coroutine to its end; the result tests false when no
    // configuration was read.
    auto config = test::await(HostConfigReader::request());
    ASSERT_TRUE(config);
    EXPECT_EQ(config->logoRatio, 3.0);
    ASSERT_GE(console.lines().size(), 2);
    EXPECT_EQ(console.lines()[0], "EKYC SET-CONFIG start version 1.0.4");
    EXPECT_EQ(console.lines()[1], QString("SET-CONFIG result ") + answer);

    // The handler captures answer by reference, so this assignment changes the host's next reply.
    // A number for color makes parse throw, and request turns that into an empty result.
    answer = R"({"color":7})";
    EXPECT_FALSE(test::await(HostConfigReader::request()));
    BinaryMessenger::setDefaultMessenger(nullptr);
}
