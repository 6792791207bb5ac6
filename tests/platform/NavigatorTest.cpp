/*
 * Drives the navigator of a shown RootWindow through push, pop, replacement and removal, checking
 * what a user meets: popped results reaching awaiting coroutines, barrier taps, Escape as the back
 * action, the loading overlay blocking input, and how focus and the taps of a double click behave
 * as pages come and go. Every test starts from the fixture's single "home" route. Calls to the
 * system pop handler, which runs when a back action has nothing left to pop, are counted in
 * systemPops.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <qcoro/qcorotask.h>

#include "platform/LoadingOverlay.h"
#include "platform/Navigator.h"
#include "platform/RootWindow.h"
#include "support/TestSupport.h"

using namespace ekyc;
using ekyc::test::waitUntil;

namespace {

// Members initialise in declaration order, so nav is bound to the window's navigator before SetUp
// runs.
struct NavigatorFixture : ::testing::Test {
    RootWindow window;
    Navigator& nav = window.navigator();
    int systemPops = 0;
    void SetUp() override {
        // Installed before any route exists, so every back action that finds only home left is
        // counted here.
        nav.setSystemPopHandler([this] { ++systemPops; });
        window.show();
        nav.push(new QLabel("home"));
    }
};

}  // namespace

TEST_F(NavigatorFixture, AwaitedRouteGetsThePoppedResult) {
    Route* page = nav.push(new QLabel("second"));
    std::optional<QVariant> got;
    // The coroutine runs up to its co_await and stays suspended there until the route completes;
    // got is the only sign that it resumed.
    auto waiter = [&](Route* route) -> QCoro::Task<void> { got = co_await route->result(); };
    waiter(page);
    EXPECT_FALSE(got);
    EXPECT_TRUE(nav.pop(QStringLiteral("chosen")));
    // The popped result reaches the coroutine through the event loop, so the test waits for it
    // instead of checking at once.
    ASSERT_TRUE(waitUntil([&] { return got.has_value(); }));
    EXPECT_EQ(*got, QVariant(QStringLiteral("chosen")));
    EXPECT_EQ(nav.routes().size(), 1u);
    EXPECT_FALSE(nav.pop()) << "the first route is never popped by pop()";
}

TEST_F(NavigatorFixture, ReplacementCompletesTheReplacedRoute) {
    Route* first = nav.push(new QLabel("otp"));
    QVariant replacedWith;
    QObject::connect(first, &Route::completed, [&](const QVariant& v) { replacedWith = v; });
    // 42 becomes the completed result of the replaced otp route, and step two takes its slot,
    // leaving home plus step two.
    Route* second = nav.pushReplacement(new QLabel("step two"), RouteOptions::page(), 42);
    EXPECT_EQ(replacedWith, QVariant(42));
    EXPECT_EQ(nav.topRoute(), second);
    EXPECT_EQ(nav.routes().size(), 2u);
}

TEST_F(NavigatorFixture, ContentBelowIsWhatTheRouteJustUnderShows) {
    auto* middle = new QLabel("middle");
    Route* second = nav.push(middle);
    Route* third = nav.push(new QLabel("top"));
    EXPECT_EQ(nav.contentBelow(third), middle);
    // With home, middle and top stacked, each route's content below is the content of the route
    // directly under it.
    EXPECT_EQ(nav.contentBelow(second), nav.routes().front()->content());
    EXPECT_EQ(nav.contentBelow(nav.routes().front()), nullptr) << "nothing is below the first route";
    // Taking middle off puts top directly over home.
    nav.removeRoute(second);
    EXPECT_EQ(nav.contentBelow(third), nav.routes().front()->content());
    EXPECT_EQ(nav.contentBelow(second), nullptr) << "a route taken off has nothing below it";
}

TEST_F(NavigatorFixture, BarrierTapDismissesOnlyDismissibleRoutes) {
    auto* content = new QLabel("dialog");
    content->setMinimumHeight(60);
    Route* dialog = nav.push(content, RouteOptions::dialog(false));
    // The tap at (5, 5) is aimed at the barrier around the dialog; with dialog(false) the route
    // stays open.
    QTest::mouseClick(window.stage()->childAt(5, 5), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(dialog->isOpen());
    // Taken off directly, because a barrier tap does not close it, so the sheet goes over home
    // alone.
    nav.removeRoute(dialog);

    Route* sheet = nav.push(new QLabel("sheet"), RouteOptions::bottomSheet());
    QWidget* barrier = window.stage()->childAt(5, 5);
    ASSERT_NE(barrier, nullptr);
    QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(sheet->isOpen());
}

TEST_F(NavigatorFixture, BackActionPopsThenLeavesTheModuleAndIsBlockedUnderTheOverlay) {
    nav.push(new QLabel("second"));
    window.loadingOverlay().showOverlay();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(nav.routes().size(), 2u) << "the overlay blocks the back action";
    window.loadingOverlay().hideOverlay();

    // With home and second open, the first Escape pops second; the next finds only home and calls
    // the system pop handler instead.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(nav.routes().size(), 1u);
    EXPECT_EQ(systemPops, 0);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(systemPops, 1);

    int handled = 0;
    // A route's own back handler takes the place of both the pop and the system pop for that
    // route.
    nav.topRoute()->setBackActionHandler([&] { ++handled; });
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(systemPops, 1);
}

TEST_F(NavigatorFixture, OverlaySwallowsTaps) {
    auto* page = new QWidget;
    auto* button = new QPushButton("go", page);
    button->setGeometry(10, 10, 100, 40);
    nav.push(page);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

    window.loadingOverlay().showOverlay();
    // The button's point in window coordinates; childAt finds the overlay there, so the click goes
    // to it and is mapped into the overlay's own coordinates.
    const QPoint at = button->mapTo(&window, QPoint(5, 5));
    QWidget* target = window.childAt(at);
    EXPECT_EQ(target, &window.loadingOverlay());
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, at));
    EXPECT_EQ(clicks, 0);

    window.loadingOverlay().hideOverlay();
    // With the overlay hidden, the same button takes the click.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST_F(NavigatorFixture, ANewPageDoesNotPassTheFocusThroughItsFirstField) {
    // Qt reports hasFocus only for widgets in the active window, so the focus checks need
    // activation first.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* below = new QLineEdit;
    nav.push(below);
    below->setFocus();
    ASSERT_TRUE(below->hasFocus());

    auto* page = new QWidget;
    auto* field = new QLineEdit(page);
    int focusEvents = 0;
    // Counts focus in and out on the field without consuming the events, so a focus that passes
    // through during the push cannot go unseen.
    struct Counter : QObject {
        int* count;
        explicit Counter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) ++*count;
            return false;
        }
    } counter(&focusEvents);
    field->installEventFilter(&counter);
    nav.push(page);
    // Delivers any focus changes queued by the push before the count is read.
    QApplication::processEvents();
    EXPECT_EQ(focusEvents, 0) << "the field is focused by a tap, never on the way to its page";
    EXPECT_FALSE(field->hasFocus());
}

TEST_F(NavigatorFixture, AnUncoveredPageGetsBackTheFocusItLastHad) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* page = new QWidget;
    auto* first = new QLineEdit(page);
    auto* last = new QLineEdit(page);
    last->move(0, 60);
    nav.push(page);
    // Focus is put on the second field so that restoring the last focus can be told apart from
    // focusing the first child.
    last->setFocus();

    // Covered by a sheet: focus left alone comes back where it was.
    nav.push(new QLabel("sheet"), RouteOptions::bottomSheet());
    EXPECT_FALSE(last->hasFocus());
    nav.pop();
    EXPECT_TRUE(last->hasFocus());

    // Moved by the page itself while covered: the move holds.
    nav.push(new QLabel("sheet"), RouteOptions::bottomSheet());
    // Moved while the page is covered; on pop the navigator keeps this choice rather than the
    // focus saved before the sheet.
    first->setFocus();
    nav.pop();
    EXPECT_TRUE(first->hasFocus());
}

TEST_F(NavigatorFixture, ThePagesOfADoubleTapTakeOnlyTheTapsThatBeganOnThem) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Each button stands where the next page's does.
    int openings = 0, secondPagePresses = 0;
    auto* first = new QPushButton("open");
    QObject::connect(first, &QPushButton::clicked, [&] {
        ++openings;
        auto* second = new QPushButton("second");
        QObject::connect(second, &QPushButton::pressed, [&] { ++secondPagePresses; });
        nav.push(second);
    });
    nav.push(first);
    QWindow* handle = window.windowHandle();
    const QPoint at(100, 100);
    auto secondTap = [&](int afterMs) {
        // QTest pushes its stored timestamp on by the double-click interval after each click so
        // that clicks do not pair up; taking it back lets this click land afterMs after the last
        // release and join it in a double click.
        QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;  // timed from the last release
        QTest::mouseClick(handle, Qt::LeftButton, {}, at, afterMs);
    };

    // A double tap, and a third tap of the same gesture: only the first page acts.
    QTest::mouseClick(handle, Qt::LeftButton, {}, at);
    // The first click opened the second page, whose button sits under the same point.
    ASSERT_EQ(openings, 1);
    secondTap(120);
    secondTap(120);
    EXPECT_EQ(secondPagePresses, 0);
    // Home, first and second: the later taps of the gesture opened nothing more and never pressed
    // the second page's button.
    EXPECT_EQ(nav.routes().size(), 3u);

    // Later taps, or a quick one somewhere else, are the new page's own.
    QTest::mouseClick(handle, Qt::LeftButton, {}, at);
    // A tap that starts a new gesture belongs to the page now on top.
    EXPECT_EQ(secondPagePresses, 1);
    nav.pop();
    QTest::mouseClick(handle, Qt::LeftButton, {}, at);
    QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
    // Within the interval but 40 pixels off, the tap starts its own gesture and reaches the second
    // page.
    QTest::mouseClick(handle, Qt::LeftButton, {}, at + QPoint(40, 40), 120);
    EXPECT_EQ(secondPagePresses, 2);

    // A double tap that opens nothing reaches its page twice.
    nav.pop();
    // Back to home alone before pushing a page that opens nothing.
    nav.pop();
    auto* stays = new QPushButton("stays");
    int stayPresses = 0;
    QObject::connect(stays, &QPushButton::pressed, [&] { ++stayPresses; });
    nav.push(stays);
    QTest::mouseClick(handle, Qt::LeftButton, {}, at);
    secondTap(120);
    // With no page opened between them, both taps of the double click press the same button.
    EXPECT_EQ(stayPresses, 2);
}
