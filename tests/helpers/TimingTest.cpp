/*
 * Checks the timing helpers with short intervals. Throttler runs the first call at once and drops
 * any call inside the interval. Debouncer runs only the last action, once the interval has passed
 * with no new call. AppFunc::setTimeout always defers, even with no delay. Every wait goes through
 * the Qt event loop, using qWait or waitUntil, because the timers only fire from that loop.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include "helpers/Throttler.h"
#include "helpers/app_func.h"
#include "support/TestSupport.h"
#include "utils/Debouncer.h"

using namespace ekyc;

// Intervals are scaled down from the app's (1,000 and 700 ms). Calls meant to fall inside an
// interval are made back to back, so a loaded machine cannot push them out of it.
TEST(Throttler, RunsTheFirstCallAndDropsCallsInsideTheInterval) {
    Throttler throttler(100);
    std::vector<int> ran;
    throttler.run([&] { ran.push_back(1); });
    EXPECT_EQ(ran, std::vector<int>{1}) << "runs synchronously";
    throttler.run([&] { ran.push_back(2); });
    EXPECT_EQ(ran, std::vector<int>{1}) << "dropped, not deferred";
    // 130 ms is past the 100 ms interval with some margin, so the next call runs.
    QTest::qWait(130);
    EXPECT_EQ(ran, std::vector<int>{1});
    throttler.run([&] { ran.push_back(3); });
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));

    // Call 3 has just started a new interval, yet after dispose call 4 still runs at once.
    throttler.dispose();
    throttler.run([&] { ran.push_back(4); });
    EXPECT_EQ(ran.back(), 4) << "dispose cancels the interval";
}

TEST(Throttler, AnActionThatThrowsLeavesTheThrottlerOpen) {
    Throttler throttler(1000);
    // The exception reaches the caller and no interval is started, so the next call runs
    // immediately, well inside 1000 ms.
    EXPECT_THROW(throttler.run([] { throw std::runtime_error("x"); }), std::runtime_error);
    bool ran = false;
    throttler.run([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(Debouncer, RunsOnlyTheLastActionAfterTheQuietInterval) {
    Debouncer debouncer(70);
    std::vector<int> ran;
    QElapsedTimer clock;
    qint64 ranAt = -1;
    debouncer.run([&] { ran.push_back(1); });
    debouncer.run([&] { ran.push_back(2); });
    // The clock starts just before the last call, so ranAt is measured from that call. The 2 ms
    // slack allows for timer rounding.
    clock.start();
    debouncer.run([&] {
        ran.push_back(3);
        ranAt = clock.elapsed();
    });
    EXPECT_TRUE(ran.empty()) << "nothing runs inside the call";
    ASSERT_TRUE(test::waitUntil([&] { return !ran.empty(); }));
    // Waiting past one more interval shows that actions 1 and 2 were dropped and not merely late.
    QTest::qWait(100);
    EXPECT_EQ(ran, std::vector<int>{3});
    EXPECT_GE(ranAt, 70 - 2) << "the quiet interval counts from the last call";

    // A pending action survives its debouncer.
    bool late = false;
    {
        // shortLived is destroyed right after run, but its action still runs, so a pending action
        // must not be tied to the debouncer's lifetime.
        Debouncer shortLived(10);
        shortLived.run([&] { late = true; });
    }
    EXPECT_TRUE(test::waitUntil([&] { return late; }));
}

TEST(AppFunc, SetTimeoutNeverCallsBackInsideTheCall) {
    int calls = 0;
    // A zero delay still goes through the event loop, so calls stays 0 until waitUntil spins that
    // loop.
    AppFunc::setTimeout([&] { ++calls; }, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(test::waitUntil([&] { return calls == 1; }));
}
