#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "helpers/ToastHelper.h"
#include "helpers/app_config.h"
#include "platform/Navigator.h"
#include "support/TestSupport.h"

using namespace ekyc;
using ekyc::test::waitUntil;

namespace {

struct ToastFixture : ::testing::Test {
    ProviderContainer providers;
    RootWindow window;
    Navigator& nav = window.navigator();
    QPushButton* below = nullptr;
    int belowClicks = 0;

    void SetUp() override {
        ToastHelper::setDisplayMsForTesting(120);
        auto* home = new QWidget;
        below = new QPushButton("below", home);
        below->setGeometry(0, 0, 390, 844);
        QObject::connect(below, &QPushButton::clicked, [this] { ++belowClicks; });
        nav.push(home);
        window.show();
        AppConfig::instance().setBuildContext(BuildContext(&providers, &window));
    }
    void TearDown() override {
        while (nav.pop()) {}
        waitUntil([] { return !ToastHelper::isShowing(); }, std::chrono::milliseconds(500));
        ToastHelper::setDisplayMsForTesting(0);
    }
};

}  // namespace

TEST_F(ToastFixture, ClosesItselfAfterItsTime) {
    ToastHelper::show("Đã có lỗi xảy ra vui lòng thử lại sau");
    EXPECT_TRUE(ToastHelper::isShowing());
    EXPECT_EQ(nav.routes().size(), 2u);
    test::saveScreenshot(&window, "toast_plain");
    ASSERT_TRUE(waitUntil([&] { return nav.routes().size() == 1; }, std::chrono::seconds(2)));
    EXPECT_FALSE(ToastHelper::isShowing());
}

TEST_F(ToastFixture, TapOutsideClosesTheToastNotTheScreenBelow) {
    ToastHelper::showError("Số điện thoại không hợp lệ");
    test::saveScreenshot(&window, "toast_error");
    QWidget* barrier = window.stage()->childAt(10, 10);
    ASSERT_NE(barrier, below);
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(belowClicks, 0);
    EXPECT_FALSE(ToastHelper::isShowing());
    EXPECT_EQ(nav.routes().size(), 1u);
}

TEST_F(ToastFixture, ClosingStepLeavesAPageOpenedAboveTheToast) {
    ToastHelper::show("first");
    Route* page = nav.push(new QLabel("page"));
    ASSERT_TRUE(waitUntil([] { return !ToastHelper::isShowing(); }, std::chrono::seconds(2)));
    EXPECT_TRUE(page->isOpen());
    EXPECT_EQ(nav.topRoute(), page);
    EXPECT_EQ(nav.routes().size(), 2u);
}

TEST_F(ToastFixture, ANewToastReplacesTheOneShowing) {
    ToastHelper::show("first");
    QWidget* first = nav.topRoute()->content();
    ToastHelper::show("second", true);
    ASSERT_EQ(nav.routes().size(), 2u) << "one toast at a time";
    EXPECT_TRUE(Navigator::isRouteClosed(first));
    EXPECT_EQ(nav.topRoute()->content()->accessibleName(), "second");
    EXPECT_TRUE(ToastHelper::isShowing());
    test::saveScreenshot(&window, "toast_replaced");
    ASSERT_TRUE(waitUntil([&] { return nav.routes().size() == 1; }, std::chrono::seconds(2)));
    EXPECT_FALSE(ToastHelper::isShowing());
}
