#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include "helpers/Throttler.h"
#include "helpers/app_func.h"
#include "support/TestSupport.h"
#include "utils/Debouncer.h"

using namespace ekyc;

// Intervals are scaled down ten times from the app's (1,000 and 700 ms).
TEST(Throttler, RunsTheFirstCallAndDropsCallsInsideTheInterval) {
    Throttler throttler(100);
    std::vector<int> ran;
    throttler.run([&] { ran.push_back(0); });
    EXPECT_EQ(ran, std::vector<int>{0}) << "runs synchronously";
    QTest::qWait(40);
    throttler.run([&] { ran.push_back(40); });
    QTest::qWait(80);
    throttler.run([&] { ran.push_back(110); });
    EXPECT_EQ(ran, (std::vector<int>{0, 110}));

    throttler.dispose();
    throttler.run([&] { ran.push_back(111); });
    EXPECT_EQ(ran.back(), 111) << "dispose cancels the interval";
}

TEST(Throttler, AnActionThatThrowsLeavesTheThrottlerOpen) {
    Throttler throttler(1000);
    EXPECT_THROW(throttler.run([] { throw std::runtime_error("x"); }), std::runtime_error);
    bool ran = false;
    throttler.run([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(Debouncer, RunsOnlyTheLastActionAfterTheQuietInterval) {
    Debouncer debouncer(70);
    std::vector<int> ran;
    QElapsedTimer clock;
    clock.start();
    qint64 ranAt = -1;
    debouncer.run([&] { ran.push_back(0); });
    QTest::qWait(30);
    debouncer.run([&] { ran.push_back(30); });
    QTest::qWait(30);
    debouncer.run([&] {
        ran.push_back(60);
        ranAt = clock.elapsed();
    });
    ASSERT_TRUE(test::waitUntil([&] { return !ran.empty(); }));
    QTest::qWait(100);
    EXPECT_EQ(ran, std::vector<int>{60});
    EXPECT_GE(ranAt, 60 + 70 - 5);

    // A pending action survives its debouncer.
    bool late = false;
    {
        Debouncer shortLived(10);
        shortLived.run([&] { late = true; });
    }
    EXPECT_TRUE(test::waitUntil([&] { return late; }));
}

TEST(AppFunc, SetTimeoutNeverCallsBackInsideTheCall) {
    int calls = 0;
    AppFunc::setTimeout([&] { ++calls; }, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(test::waitUntil([&] { return calls == 1; }));
}
