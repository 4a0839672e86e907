// Lines about rejected input: at most one per reason and period, and the count of those held back
// goes with the next line or the summary once the period is over.
#include "engine/core/system/LogLimiter.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

TEST(LogLimiterTest, OneLinePerReasonAndPeriodWithTheCountHeldBack)
{
    LogLimiter limiter(2);
    int64_t held = -1;
    EXPECT_TRUE(limiter.admit(0, 10.0, held));
    EXPECT_EQ(held, 0);
    // The same reason within the second is held back; another reason is not.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(limiter.admit(0, 10.0 + 0.1 * i, held));
    EXPECT_TRUE(limiter.admit(1, 10.5, held));
    EXPECT_EQ(limiter.heldBack(0), 5);
    // The next line of the reason carries the five.
    EXPECT_TRUE(limiter.admit(0, 11.0, held));
    EXPECT_EQ(held, 5);
    EXPECT_EQ(limiter.heldBack(0), 0);
    // Reasons out of range are never written.
    EXPECT_FALSE(limiter.admit(2, 20.0, held));
    EXPECT_FALSE(limiter.admit(-1, 20.0, held));
    EXPECT_EQ(limiter.heldBack(7), 0);
}

TEST(LogLimiterTest, QuietReasonsAreSummedUpOnceTheirPeriodIsOver)
{
    LogLimiter limiter(3);
    int64_t held = 0;
    limiter.admit(0, 0.0, held);
    limiter.admit(0, 0.2, held);
    limiter.admit(0, 0.3, held);
    limiter.admit(2, 0.5, held);
    std::vector<std::pair<int, int64_t>> reports;
    auto collect = [&](int reason, int64_t n) { reports.emplace_back(reason, n); };
    limiter.flush(0.9, collect);
    EXPECT_TRUE(reports.empty()) << "the period is not over";
    limiter.flush(1.0, collect);
    EXPECT_EQ(reports, (std::vector<std::pair<int, int64_t>>{{0, 2}}));
    // The summary counts as the reason's line: a line right after it waits a period.
    EXPECT_FALSE(limiter.admit(0, 1.5, held));
    EXPECT_TRUE(limiter.admit(0, 2.0, held));
    EXPECT_EQ(held, 1);
    // A clock that went back opens the reason again instead of muting it.
    EXPECT_TRUE(limiter.admit(0, 0.5, held));
}

TEST(LogLimiterTest, AReasonWithABurstWritesThatManyAtOnceAndThenOneAPeriod)
{
    LogLimiter limiter(2);
    limiter.setBurst(1, 4);
    int64_t held = 0;
    // Four players joining together are each written; a fifth in the same moment is held back.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(limiter.admit(1, 10.0, held)) << i;
    EXPECT_FALSE(limiter.admit(1, 10.0, held));
    EXPECT_TRUE(limiter.admit(0, 10.0, held)) << "the other reason has no burst";
    EXPECT_FALSE(limiter.admit(0, 10.0, held));
    // A flood goes on at one line a period, whatever came before.
    int written = 0;
    for (int step = 1; step <= 100; ++step)
        written += limiter.admit(1, 10.0 + 0.1 * step, held) ? 1 : 0;
    EXPECT_GE(written, 9);
    EXPECT_LE(written, 10);
    // After four quiet periods the burst is whole again.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(limiter.admit(1, 30.0, held)) << i;
    EXPECT_FALSE(limiter.admit(1, 30.0, held));
}
