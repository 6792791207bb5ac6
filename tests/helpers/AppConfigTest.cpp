/*
 * Tests the AppConfig singleton's parsing of host settings and its one-line-per-field summary,
 * AppData's typed lookups, formatDouble, and the camera preset AppConfig chooses. The singleton
 * carries state from one test to the next, so each test sets the values it reads.
 */
#include <gtest/gtest.h>

#include "helpers/app_config.h"
#include "helpers/app_data.h"
#include "platform/Platform.h"
#include "platform/RootWindow.h"
#include <cmath>
#include "support/TestSupport.h"

using namespace ekyc;

namespace {
// Every other setting is passed empty, so each call also clears the logo, partner code and the
// rest.
void setColor(std::optional<QString> color) {
    AppConfig::instance().setConfig({}, std::move(color), {}, {}, {}, {}, {}, {});
}
}  // namespace

// Any number of leading '#' are dropped, and six digits gain an opaque FF alpha. Eight digits keep
// their own alpha (0x80 here). A wrong length falls back to green silently, while non-hex
// characters or a "0x" prefix fall back with an error line.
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
        // Above the byte range: the low byte of U+0141 is 'A', that of U+0661 is 'a'.
        {QString::fromUtf8("#00A65\u0141"), 0xFF4CAF50, true},
        {QString::fromUtf8("\u0661\u0661\u0661\u0661\u0661\u0661"), 0xFF4CAF50, true},
        {QString::fromUtf8("\uFF26\uFF26\uFF26\uFF26\uFF26\uFF26"), 0xFF4CAF50, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("<none>").toStdString());
        // Counting before the set, after the set and after the read separates setConfig's one
        // summary line from any error line getColor adds. For a bad colour, n lines become n+1
        // after the set and n+2 after the read.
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
    // Judging by these cases, a logo is kept when its text starts with "http" ("httpfoo" is kept
    // too); anything else, including empty or absent text, falls back to defaultLogoUrl().
    const Case cases[] = {{"https://cdn.example/logo.png", true}, {"httpfoo", true}, {"ftp://x/logo.png", false},
                          {"logo.png", false},                    {"", false},      {std::nullopt, false}};
    for (const auto& c : cases) {
        AppConfig::instance().setConfig(c.given, {}, {}, {}, {}, {}, {}, {});
        EXPECT_EQ(AppConfig::instance().logo(), c.kept ? *c.given : AppConfig::defaultLogoUrl());
    }

    AppConfig::instance().setConfig(QString("https://l/x.png"), QString("#00A651"), QString("MOBILE"),
                                    QString("P01"), std::nullopt, QString("C7"), 2.0, QString("dev"));
    // An absent value prints as null, the double prints as 2.0, each field ends with ';', and the
    // block ends with a line of four spaces.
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

TEST(AppConfig, AHostValueWithALineBreakStaysOnItsOwnSummaryLine) {
    test::ConsoleCapture console;
    AppConfig::instance().setConfig(std::nullopt, std::nullopt, std::nullopt, QString("P01;\n    _env = prod"),
                                    std::nullopt, QString("C7\r\x1b[2K"), std::nullopt, QString("dev"));
    // Ten lines: the header, eight fields and the trailing indent. Index 4 is the partner code, 6
    // the campaign ID and 8 the environment.
    const QStringList lines = console.lines().last().split('\n');
    ASSERT_EQ(lines.size(), 10);
    // The line break is printed as the two characters backslash and n, so the injected "_env =
    // prod" stays on the partner-code line; \r and ESC are printed escaped in the same way.
    EXPECT_EQ(lines[4], "    _partnerCode = P01;\\n    _env = prod;");
    EXPECT_EQ(lines[6], "    _campaignId = C7\\r\\u001b[2K;");
    EXPECT_EQ(lines[8], "    _env = dev;");
}

TEST(AppData, TokenIsAbsentUntilStored) {
    EXPECT_EQ(AppData::instance().getValue<QString>("missing-key"), std::nullopt);
    AppData::instance().setValue("JWT", QString("token-1"));
    EXPECT_EQ(AppData::instance().getValue<QString>("JWT"), QString("token-1"));
    // A stored value read back as the wrong type throws rather than converting.
    EXPECT_THROW(AppData::instance().getValue<int>("JWT"), std::logic_error);
}

TEST(FormatDouble, PrintsLikeTheConsoleOfTheApp) {
    // Whole numbers keep their ".0".
    EXPECT_EQ(formatDouble(2.0), "2.0");
    EXPECT_EQ(formatDouble(1.5), "1.5");
    EXPECT_EQ(formatDouble(0.1), "0.1");
    EXPECT_EQ(formatDouble(-3.0), "-3.0");
}

namespace {

// Records the preset and audio flag of each controller requested, and returns no controller.
class RecordingCameraService : public CameraService {
public:
    std::vector<std::pair<ResolutionPreset, bool>> made;
    QCoro::Task<std::vector<CameraDescription>> availableCameras() override { co_return std::vector<CameraDescription>{}; }
    std::shared_ptr<CameraController> createController(const CameraDescription&, ResolutionPreset preset,
                                                       bool enableAudio) override {
        made.emplace_back(preset, enableAudio);
        return nullptr;
    }
};

}  // namespace

TEST(AppConfig, CameraControllerPresetFollowsThePlatformAndTheBottomInset) {
    RootWindow window;
    ProviderContainer providers;
    AppConfig& config = AppConfig::instance();
    config.setBuildContext(BuildContext(&providers, &window));
    RecordingCameraService service;
    config.setCameraService(&service);
    struct Case {
        PlatformKind platform;
        double inset;
        ResolutionPreset preset;
    };
    // On iOS, an inset of 0 or NaN gives medium and an inset of 34 gives high; Android and other
    // platforms give high whatever the inset.
    const Case cases[] = {{PlatformKind::ios, 0, ResolutionPreset::medium},
                          {PlatformKind::ios, 34, ResolutionPreset::high},
                          {PlatformKind::ios, std::nan(""), ResolutionPreset::medium},
                          {PlatformKind::android, 0, ResolutionPreset::high},
                          {PlatformKind::other, 0, ResolutionPreset::high}};
    for (const Case& c : cases) {
        Platform::setCurrent(c.platform);
        window.setBottomInset(c.inset);
        config.getCameraController({"cam", CameraLensDirection::back, 90});
        ASSERT_FALSE(service.made.empty());
        EXPECT_EQ(service.made.back().first, c.preset) << static_cast<int>(c.platform) << " inset " << c.inset;
        EXPECT_FALSE(service.made.back().second) << "audio stays off";
    }
    // The platform, camera service and build context are restored so that later tests do not see
    // them. With no service set, the request throws CameraException.
    Platform::setCurrent(PlatformKind::other);
    config.setCameraService(nullptr);
    EXPECT_THROW(config.getCameraController({}), CameraException);
    config.setBuildContext(BuildContext());
}
