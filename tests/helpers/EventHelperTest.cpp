/*
 * Checks that EventHelper builds event text as {"dataArray": [...]}, holding one single-member
 * object for each key/value pair in order, with keys and values escaped so the text parses as
 * JSON. It also checks that the three register calls send over the "event" channel without waiting
 * for an answer, and that the console copy of each payload is masked. The sending test makes a
 * local messenger's module side the default messenger and records each call that reaches the host
 * side.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "helpers/EventHelper.h"
#include "platform/MethodChannel.h"
#include "support/TestSupport.h"

using namespace ekyc;

TEST(EventHelper, BuildsTheEventText) {
    // An empty list still gives the dataArray key, with an empty array. As the third case shows,
    // pairs are joined by a comma with no space, and non-ASCII text is passed through as it is.
    EXPECT_EQ(EventHelper::buildEventText({}), R"({"dataArray": []})");
    EXPECT_EQ(EventHelper::buildEventText({{"phone", "0912345678"}}), R"({"dataArray": [{"phone": "0912345678"}]})");
    EXPECT_EQ(EventHelper::buildEventText({{"a", "1"}, {"b", "Đăng ký"}}),
              QString::fromUtf8(R"({"dataArray": [{"a": "1"},{"b": "Đăng ký"}]})"));
}

TEST(EventHelper, EscapesQuotesAndControlCharactersIntoValidJson) {
    // The key holds a quote, and the value holds quotes, a backslash, a newline and the control
    // character 0x01. Each of these must be escaped, or the parse below throws or gives back a
    // different string.
    const QString text = EventHelper::buildEventText({{"k\"ey", "say \"hi\"\\\n\x01"}});
    const auto json = nlohmann::json::parse(text.toStdString());
    EXPECT_EQ(json["dataArray"][0]["k\"ey"], "say \"hi\"\\\n\x01");
}

TEST(EventHelper, SendsOnTheEventChannelWithoutWaitingAndPrints) {
    LocalBinaryMessenger messenger;
    BinaryMessenger::setDefaultMessenger(&messenger.moduleSide());
    std::vector<MethodCall> calls;
    MethodChannel(QStringLiteral("event"), &messenger.hostSide()).setMethodCallHandler([&](const MethodCall& call) {
        calls.push_back(call);
        return QVariant();
    });
    test::ConsoleCapture console;

    EventHelper::registerEvent("REGISTER_eKYC_OTP", "phone", "");  // an empty value sends no parameters
    EventHelper::registerEvents("REGISTER_eKYC_ACCOUNT_INPUT", {{"transactionid", "FT24001234"}, {"", "x"}});
    EventHelper::registerEventOnly("reg_ekyc_gttt_start");
    // The sends do not wait for the host, so the test polls until all three calls have arrived.
    // They arrive in the order they were sent.
    ASSERT_TRUE(test::waitUntil([&] { return calls.size() == 3; }));

    EXPECT_EQ(calls[0].method, "REGISTER_eKYC_OTP");
    EXPECT_EQ(calls[0].arguments, QVariant(QString(R"({"dataArray": []})")));
    // A pair with an empty key is still sent, and the host receives its value unmasked.
    EXPECT_EQ(calls[1].arguments, QVariant(QString(R"({"dataArray": [{"transactionid": "FT24001234"},{"": "x"}]})")));
    EXPECT_EQ(calls[2].method, "reg_ekyc_gttt_start");
    // The console masks what the host is given whole.
    EXPECT_EQ(console.lines().mid(0, 4), (QStringList{"LOG_EVENT", R"({"dataArray": []})", "LOG_EVENT",
                                                        R"({"dataArray": [{"transactionid": "***"},{"": "***"}]})"}));

    // Without a host handler the failure is swallowed.
    BinaryMessenger::setDefaultMessenger(nullptr);
    // With no default messenger the send fails, and registerEventOnly must keep that failure from
    // reaching its caller.
    EXPECT_NO_THROW(EventHelper::registerEventOnly("lost"));
}
