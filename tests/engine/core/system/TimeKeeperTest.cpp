// The engine clock (calibration, monotonic time, discarded time) and frame pacing, on a
// scripted time source; one check runs the frame timer on the real clock.
#include "engine/core/system/TimeKeeper.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/Logger.h"
#include "engine/core/system/ZeqTimer.h"
#include "engine/runtime/Zeq.h"
#include "platform/Clock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

namespace
{

// True time moves only when the test or a sleep moves it. The counter may run fast or slow
// against the millisecond clock, or be absent.
struct ScriptedTime : TimeSource {
    double trueSeconds = 1000.0;
    double counterRate = 1.0;
    int64_t frequency = 10000000;
    int64_t counterOffset = 0;
    std::vector<int64_t> sleeps;
    std::vector<double> waits;

    int64_t counterFrequency() override { return frequency; }
    int64_t counter() override
    {
        return counterOffset + static_cast<int64_t>(trueSeconds * counterRate * static_cast<double>(frequency));
    }
    uint32_t milliseconds() override { return static_cast<uint32_t>(trueSeconds * 1000.0); }
    void sleepMilliseconds(int64_t ms) override
    {
        sleeps.push_back(ms);
        trueSeconds += static_cast<double>(ms) / 1000.0;
    }
    void sleepFor(double seconds) override
    {
        waits.push_back(seconds);
        trueSeconds += seconds;
    }
};

using testsupport::readBytes;

// Captures the log lines a test causes.
struct CapturedLog {
    std::string path;
    Logger logger;
    explicit CapturedLog(const char* name) : path(testsupport::makeTempDir(name) + "/KZ5.log"), logger(W(path))
    {
        setStandaloneLogger(&logger);
    }
    ~CapturedLog() { setStandaloneLogger(nullptr); }
    bool has(const std::string& text) const { return readBytes(path).find(text) != std::string::npos; }
};

} // namespace

TEST(TimeKeeperTest, StartsAndLogsItsCounter)
{
    CapturedLog log("timekeeper-start");
    ScriptedTime time;
    TimeKeeper keeper(time);
    EXPECT_TRUE(keeper.bHighPerformanceCounter);
    EXPECT_EQ(keeper.timerGranularity, 1);
    EXPECT_EQ(time.sleeps, (std::vector<int64_t>{1, 1}));
    EXPECT_NEAR(keeper.getPhysicalTime(), 0.002, 1e-9);
    for (const char* line :
         {"TimeKeeper::TimeKeeper(): Starting...", "Multimedia timer granularity: wPeriodMin=1",
          "Using a timer granularity of 1 ms.", "Created high performance counter, 10000000 Hz.",
          "sleep() accuracy: 0.000 ms.", "absoluteTimeOrigin: 1000.002000.", "TimeKeeper::TimeKeeper(): Started."})
        EXPECT_TRUE(log.has(line)) << line;
}

TEST(TimeKeeperTest, CorrectsAFastCounterOnceWithoutAJump)
{
    struct Row {
        double rate;
        bool bCorrected;
    } rows[] = {{1.03, true}, {0.97, true}, {1.01, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rate);
        CapturedLog log("timekeeper-calibrate");
        ScriptedTime time;
        time.counterRate = row.rate;
        TimeKeeper keeper(time);
        time.trueSeconds += 4.0;
        double early = keeper.getPhysicalTime();
        EXPECT_FALSE(keeper.bCalibrated);
        time.trueSeconds += 1.5;
        double before = static_cast<double>(time.counter() - keeper.qpcBase) * keeper.secondsPerCount;
        double atCalibration = keeper.getPhysicalTime();
        EXPECT_TRUE(keeper.bCalibrated);
        EXPECT_GT(atCalibration, early);
        EXPECT_DOUBLE_EQ(atCalibration, before);                    // the query that calibrates returns the old reading
        EXPECT_NEAR(keeper.getPhysicalTime(), atCalibration, 1e-4); // and the new scale does not jump
        EXPECT_EQ(log.has("WARNING: Skew is too great. Calibrating..."), row.bCorrected);

        double base = keeper.qpcBase;
        time.trueSeconds += 10.0;
        double later = keeper.getPhysicalTime();
        double expectedRate = row.bCorrected ? 1.0 : row.rate;
        // Within the 2 ms by which the two clocks' origins differ at start-up.
        EXPECT_NEAR(later - atCalibration, 10.0 * expectedRate, 5e-3);
        EXPECT_EQ(keeper.qpcBase, base); // no second calibration
    }
}

TEST(TimeKeeperTest, PhysicalTimeNeverGoesBack)
{
    ScriptedTime time;
    TimeKeeper keeper(time);
    time.trueSeconds += 1.0;
    double t = keeper.getPhysicalTime();
    time.counterOffset -= time.frequency / 2; // the counter steps back half a second
    EXPECT_EQ(keeper.getPhysicalTime(), t);
    time.trueSeconds += 1.0;
    EXPECT_GT(keeper.getPhysicalTime(), t);
}

TEST(TimeKeeperTest, WithoutCounterUsesTheMillisecondClock)
{
    CapturedLog log("timekeeper-nocounter");
    ScriptedTime time;
    time.frequency = 0;
    TimeKeeper keeper(time);
    EXPECT_FALSE(keeper.bHighPerformanceCounter);
    EXPECT_TRUE(log.has("QueryPerformanceFrequency failed (no high-performance counter available)."));
    time.trueSeconds += 2.5;
    EXPECT_NEAR(keeper.getPhysicalTime(), 2.5, 1e-9);
}

TEST(TimeKeeperTest, LeavesOutPausedOrFrozenTime)
{
    // Each row: whether the engine ticks while paused, the mode steps with the seconds spent
    // after each, and the engine time left out in the end.
    struct Step {
        int from, to;
        double secondsAfter;
    };
    struct Row {
        bool bTickWhilePaused;
        std::vector<Step> steps;
        double discarded;
    } rows[] = {
        {false, {{MODE_OK, MODE_PAUSED, 10.0}, {MODE_PAUSED, MODE_OK, 1.0}}, 10.0},
        {false,
         {{MODE_OK, MODE_PAUSED, 2.0},
          {MODE_PAUSED, MODE_FROZEN, 3.0},
          {MODE_FROZEN, MODE_PAUSED, 4.0},
          {MODE_PAUSED, MODE_OK, 1.0}},
         9.0},
        {true,
         {{MODE_OK, MODE_PAUSED, 2.0},
          {MODE_PAUSED, MODE_FROZEN, 3.0},
          {MODE_FROZEN, MODE_PAUSED, 4.0},
          {MODE_PAUSED, MODE_OK, 1.0}},
         3.0},
        {true, {{MODE_OK, MODE_PAUSED, 10.0}, {MODE_PAUSED, MODE_OK, 1.0}}, 0.0},
    };
    for (const Row& row : rows) {
        ScriptedTime time;
        TimeKeeper keeper(time);
        for (const Step& step : row.steps) {
            keeper.applyModeChange(step.from, step.to, row.bTickWhilePaused);
            time.trueSeconds += step.secondsAfter;
        }
        EXPECT_NEAR(keeper.discardedTime, row.discarded, 1e-6);
        EXPECT_NEAR(keeper.getPhysicalTime() - keeper.getTime(), row.discarded, 1e-6);
    }
}

TEST(ZeqTimerTest, WaitsOutThePeriodAndRestartsFromTheFramesEnd)
{
    CapturedLog log("zeqtimer");
    ScriptedTime time;
    TimeKeeper keeper(time);
    ZeqTimer timer;
    timer.period = 0.02;
    timer.lastTime = timer.previousTime = keeper.getTime();

    // A short frame: the rest of the period is waited with one absolute sleep.
    double start = timer.lastTime;
    time.trueSeconds += 0.005;
    timer.wait(keeper, false);
    ASSERT_EQ(time.waits.size(), 1u);
    EXPECT_NEAR(time.waits[0], 0.015, 1e-6);
    EXPECT_NEAR(timer.lastTime, start + 0.02, 1e-6);
    EXPECT_EQ(timer.previousTime, start);
    EXPECT_NEAR(timer.lateness, 0.0, 1e-6);

    // An overrun frame does not wait, is late, and the next period starts at its end.
    time.trueSeconds += 0.05;
    double end = keeper.getTime();
    timer.wait(keeper, false);
    EXPECT_EQ(time.waits.size(), 1u);
    EXPECT_NEAR(timer.lateness, 0.03, 1e-6);
    EXPECT_EQ(timer.lastTime, end);

    // Under a millisecond left, the rest is still waited, and the sleeping path rounds the rest
    // up to whole milliseconds: neither frame ends before its period.
    time.sleeps.clear();
    time.waits.clear();
    time.trueSeconds += 0.0195;
    timer.wait(keeper, false);
    ASSERT_EQ(time.waits.size(), 1u);
    EXPECT_NEAR(time.waits[0], 0.0005, 1e-6);
    EXPECT_NEAR(timer.lastTime - timer.previousTime, 0.02, 1e-6);
    time.trueSeconds += 0.0105;
    timer.wait(keeper, true);
    EXPECT_EQ(time.sleeps, (std::vector<int64_t>{10}));
    EXPECT_GE(timer.lastTime - timer.previousTime, 0.02);

    // A period over a second waits one second and warns.
    EXPECT_FALSE(log.has("Warning: WaitForSingleObject timed out!"));
    timer.period = 3.0;
    timer.wait(keeper, false);
    EXPECT_EQ(time.waits.back(), 1.0);
    EXPECT_TRUE(log.has("ZeqTimer::wait(): Warning: WaitForSingleObject timed out!"));
}

TEST(ZeqTimerTest, FastForwardStepsWholePeriodsAsSoonAsTheWallClockAllows)
{
    ScriptedTime time;
    TimeKeeper keeper(time);
    ZeqTimer timer;
    timer.period = 0.01;
    timer.fastForward = 4.0;
    timer.lastTime = timer.previousTime = 50.0;
    timer.paceTime = keeper.getTime();

    // Quick frames wait a quarter period of wall time; each still counts one whole period.
    struct Step {
        double work;
        double waited; // -1: no wait
    };
    const Step steps[] = {{0.001, 0.0015}, {0.0, 0.0025}, {0.02, -1.0}, {0.0, 0.0025}};
    for (const Step& step : steps) {
        time.waits.clear();
        time.trueSeconds += step.work;
        const double before = timer.lastTime;
        timer.wait(keeper, false);
        if (step.waited < 0.0) {
            EXPECT_TRUE(time.waits.empty()) << step.work;
        } else {
            ASSERT_EQ(time.waits.size(), 1u) << step.work;
            EXPECT_NEAR(time.waits[0], step.waited, 1e-6) << step.work;
        }
        EXPECT_DOUBLE_EQ(timer.previousTime, before);
        EXPECT_NEAR(timer.lastTime - timer.previousTime, 0.01, 1e-12) << step.work;
    }
    // Four frames of game time in 0.0265 s of wall time.
    EXPECT_NEAR(timer.lastTime, 50.04, 1e-9);
}

TEST(ZeqTimerTest, RealClockWaitsAtLeastEachPeriod)
{
    TimeKeeper keeper;
    ZeqTimer timer;
    timer.period = 0.01;
    timer.lastTime = keeper.getTime();
    double start = timer.lastTime;
    for (int i = 0; i < 3; ++i)
        timer.wait(keeper, false);
    EXPECT_GE(timer.lastTime - start, 0.03);
    EXPECT_GE(timer.lastTime - timer.previousTime, 0.01);
}
