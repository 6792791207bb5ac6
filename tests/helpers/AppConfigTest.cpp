#include <gtest/gtest.h>

#include "helpers/app_config.h"
#include "helpers/app_data.h"
#include "support/TestSupport.h"

using namespace ekyc;

namespace {
void setColor(std::optional<QString> color) {
    AppConfig::instance().setConfig({}, std::move(color), {}, {}, {}, {}, {}, {});
}
}  // namespace

TEST(AppConfig, GetColorReadsHexTextOrFallsBackToGreen) {
    test::ConsoleCapture console;
    struct Case {
        std::optional<QString> text;
        QRgb argb;
        bool printsError;
    };
    const Case cases[] = {
        {std::nullopt, 0xFF4CAF50, false},
        {"#00A651", 0xFF00A651, false},
        {"8000A651", 0x8000A651, false},
        {"##00a651", 0xFF00A651, false},
        {"00A65", 0xFF4CAF50, false},
        {"#FFF", 0xFF4CAF50, false},
        {"GGGGGG", 0xFF4CAF50, true},
        {"0x00A651", 0xFF4CAF50, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<none>").toStdString());
        const int before = console.lines().size();
        setColor(c.text);
        const int afterSet = console.lines().size();
        EXPECT_EQ(AppConfig::instance().getColor().rgba(), c.argb);
        EXPECT_EQ(console.lines().size() > afterSet, c.printsError);
        EXPECT_EQ(afterSet - before, 1) << "setConfig prints one summary";
    }
}

TEST(AppConfig, LogoRuleAndSummary) {
    test::ConsoleCapture console;
    struct Case {
        std::optional<QString> given;
        bool kept;
    };
    const Case cases[] = {{"https://cdn.example/logo.png", true}, {"httpfoo", true}, {"ftp://x/logo.png", false},
                          {"logo.png", false},                    {"", false},      {std::nullopt, false}};
    for (const auto& c : cases) {
        AppConfig::instance().setConfig(c.given, {}, {}, {}, {}, {}, {}, {});
        EXPECT_EQ(AppConfig::instance().logo(), c.kept ? *c.given : AppConfig::defaultLogoUrl());
    }

    AppConfig::instance().setConfig(QString("https://l/x.png"), QString("#00A651"), QString("MOBILE"),
                                    QString("P01"), std::nullopt, QString("C7"), 2.0, QString("dev"));
    EXPECT_EQ(console.lines().last(),
              "SET-CONFIG\n"
              "    _logo = https://l/x.png;\n"
              "    _color = #00A651;\n"
              "    _deviceType = MOBILE;\n"
              "    _partnerCode = P01;\n"
              "    _referralCode = null;\n"
              "    _campaignId = C7;\n"
              "    _logoRatio = 2.0;\n"
              "    _env = dev;\n"
              "    ");
}

TEST(AppData, TokenIsAbsentUntilStored) {
    EXPECT_EQ(AppData::instance().getValue<QString>("missing-key"), std::nullopt);
    AppData::instance().setValue("JWT", QString("token-1"));
    EXPECT_EQ(AppData::instance().getValue<QString>("JWT"), QString("token-1"));
    EXPECT_THROW(AppData::instance().getValue<int>("JWT"), std::logic_error);
}

TEST(FormatDouble, PrintsLikeTheConsoleOfTheApp) {
    EXPECT_EQ(formatDouble(2.0), "2.0");
    EXPECT_EQ(formatDouble(1.5), "1.5");
    EXPECT_EQ(formatDouble(0.1), "0.1");
    EXPECT_EQ(formatDouble(-3.0), "-3.0");
}
