// In a VNC viewer the wheel never reaches the host: pages follow left-button drags, and a click is
// still a click.
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "VncDragScroll.h"

TEST(VncDragScroll, APageFollowsADragAndAButtonStillTakesAClick) {
    VncDragScroll filter;
    qApp->installEventFilter(&filter);
    QScrollArea area;
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* button = new QPushButton(QStringLiteral("Tiếp tục"));
    column->addWidget(button);
    column->addSpacing(3000);
    area.setWidget(content);
    area.resize(300, 400);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    QScrollBar* bar = area.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::qWait(600);  // a press is held back a moment to tell a click from a drag
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(bar->value(), 0);

    QWidget* viewport = area.viewport();
    QPoint at(150, 350);
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    // The scroller moves the page on its own frame timer: each step waits until the page has followed,
    // so a fast build cannot outrun it and end the drag before the page has moved.
    for (int step = 0; step < 15; ++step) {
        at.ry() -= 20;
        const int before = bar->value();
        QTest::mouseMove(viewport, at, 15);
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() > before; }, 2000)) << "step " << step;
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at, 15);
    EXPECT_GE(bar->value(), 200);
    EXPECT_EQ(clicks, 1);
    qApp->removeEventFilter(&filter);
}
