/*
 * Tests the banner at the top of the module: its height is the root window's width divided by the
 * configured logo ratio, plus 8 pixels. Each test first sets the app config with a logo address on
 * a local image server and a ratio. It then shows a banner in a root window and checks the
 * banner's height, geometry and drawn pixels.
 */
#include <gtest/gtest.h>

#include <QVBoxLayout>

#include "LocalImageServer.h"
#include "WidgetTestUtil.h"
#include "components/EKycBanner.h"
#include "helpers/app_config.h"
#include "platform/NetworkImage.h"
#include "platform/RootWindow.h"
#include "support/TestSupport.h"

using namespace ekyc;
using ekyc::test::LocalImageServer;

namespace {

// Sets only the logo address, a fixed brand colour and the ratio, with every other option left
// empty.
void configure(const QUrl& logo, std::optional<double> ratio) {
    AppConfig::instance().setConfig(logo.toString(), QStringLiteral("#1565C0"), std::nullopt, std::nullopt,
                                    std::nullopt, std::nullopt, ratio, std::nullopt);
}

// A banner shown at the top of a root window of the given width.
struct BannerOnScreen {
    // The stretch under the banner keeps the banner at its own height instead of filling the
    // 812-pixel page.
    explicit BannerOnScreen(int width) {
        root.resize(width, 812);
        page = new QWidget(root.stage());
        page->setGeometry(0, 0, width, 812);
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        banner = new EKycBanner;
        column->addWidget(banner);
        column->addStretch();
        root.show();
        page->show();
        // Lets the layout run so the banner has been built and sized before any check.
        QApplication::processEvents();
    }
    RootWindow root;
    QWidget* page;
    EKycBanner* banner;
};

}  // namespace

// A missing, zero or negative ratio falls back to 3: at width 375 that gives 375/3+8 = 133, and a
// ratio of 2.5 gives 375/2.5+8 = 158. The geometry rounds the fractional height up.
TEST(EKycBanner, HeightIsScreenWidthOverTheLogoRatioPlusEight) {
    LocalImageServer server;
    const struct {
        std::optional<double> ratio;
        double height;
    } cases[] = {{std::nullopt, 375 / 3.0 + 8}, {0.0, 375 / 3.0 + 8}, {-2.0, 375 / 3.0 + 8}, {2.5, 375 / 2.5 + 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio ? *c.ratio : -99);
        configure(server.url("/logo.png"), c.ratio);
        EKycBanner fresh;
        EXPECT_EQ(fresh.height(), 0) << "0 until built";
        BannerOnScreen screen(375);
        EXPECT_DOUBLE_EQ(screen.banner->height(), c.height);
        EXPECT_EQ(screen.banner->geometry().height(), qCeil(c.height));
    }
}

// The first build at ratio 3 gives 375/3+8 = 133. Changing the ratio to 1 and showing the banner
// again keeps 133, while a new banner reads the new ratio: 375/1+8 = 383.
TEST(EKycBanner, KeepsTheHeightOfItsFirstBuild) {
    LocalImageServer server;
    configure(server.url("/logo.png"), 3.0);
    BannerOnScreen screen(375);
    ASSERT_DOUBLE_EQ(screen.banner->height(), 133);
    configure(server.url("/logo.png"), 1.0);
    screen.banner->hide();
    screen.banner->show();
    EXPECT_DOUBLE_EQ(screen.banner->height(), 133);
    BannerOnScreen another(375);  // a new instance computes again
    EXPECT_DOUBLE_EQ(another.banner->height(), 383);
}

// A 600×200 logo at width 390 is scaled into a 390×130 box above the 8-pixel padding, for a total
// of 138.
TEST(EKycBanner, ShowsTheLogoCentredAboveItsBottomPadding) {
    LocalImageServer server;
    server.serve("/wide.png", {200, "image/png", LocalImageServer::png({600, 200}, Qt::blue)});
    // Clearing the cache keeps an image loaded by an earlier test from standing in for this logo.
    NetworkImageLoader::instance().clearCache();
    configure(server.url("/wide.png"), 3.0);
    BannerOnScreen screen(390);
    auto* logo = screen.banner->findChild<NetworkImage*>("logo");
    ASSERT_NE(logo, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return logo->isLoaded(); }));
    QApplication::processEvents();
    const int height = qCeil(screen.banner->height());
    ASSERT_EQ(height, 138);  // 390 / 3 + 8
    EXPECT_EQ(logo->geometry(), QRect(0, 0, 390, 130));
    const QImage shown = screen.root.grab().toImage();
    EXPECT_TRUE(test::near(shown.pixelColor(195, 65), Qt::blue));
    EXPECT_TRUE(test::near(shown.pixelColor(5, 65), Qt::blue)) << "scaled down to the full width";
    // Row 134 lies between 130 and 138, inside the padding below the logo.
    EXPECT_FALSE(test::near(shown.pixelColor(195, 134), Qt::blue)) << "the 8-px padding stays clear";
}

// The server serves nothing at this address, yet the banner keeps its full height of 390/3+8 =
// 138.
TEST(EKycBanner, AFailedLogoLeavesAnEmptyBoxOfTheSameHeight) {
    LocalImageServer server;
    configure(server.url("/nothing-here.png"), 3.0);
    BannerOnScreen screen(390);
    auto* logo = screen.banner->findChild<NetworkImage*>("logo");
    ASSERT_NE(logo, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return logo->hasFailed(); }));
    EXPECT_EQ(screen.banner->geometry().height(), 138);
}
