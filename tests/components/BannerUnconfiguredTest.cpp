#include <gtest/gtest.h>

#include "WidgetTestUtil.h"
#include "components/EKycBanner.h"
#include "helpers/app_config.h"
#include "platform/NetworkImage.h"

using namespace ekyc;

// Its own program: once the host has configured the module there is always a logo address.
TEST(EKycBannerBeforeConfiguration, CollapsesWithoutALogo) {
    ASSERT_FALSE(AppConfig::instance().logo().has_value());
    test::Page page;
    auto* banner = page.add(new EKycBanner);
    page.showLaidOut();
    EXPECT_EQ(banner->height(), 0);
    EXPECT_EQ(banner->geometry().height(), 0);
    EXPECT_EQ(banner->findChild<NetworkImage*>(), nullptr);
}
