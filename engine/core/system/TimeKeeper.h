// The engine clock. Physical time is monotonic seconds since the keeper started, read from the
// high-resolution counter (checked once against the coarse millisecond clock and corrected
// when the two disagree by more than 2 %); engine time leaves out the time the engine spent
// paused or frozen. The system clocks come through a TimeSource that tests replace.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/UString.h"

#include <cstdint>

// The clocks the time keeper and the frame timer read, and how they wait.
class TimeSource
{
public:
    virtual ~TimeSource() = default;
    // Counts per second of the high-resolution counter; 0 when there is none.
    virtual int64_t counterFrequency() { return 1000000000; }
    virtual int64_t counter();
    // The coarse millisecond clock (32 bits, wraps after about 49.7 days).
    virtual uint32_t milliseconds();
    virtual void sleepMilliseconds(int64_t milliseconds);
    // Sleeps until the given number of seconds after the call, measured against one absolute
    // deadline so that a late or interrupted wake-up does not add up.
    virtual void sleepFor(double seconds);
    // The system's clocks.
    static TimeSource& system();
};

class TimeKeeper : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    explicit TimeKeeper(TimeSource& source = TimeSource::system());
    ~TimeKeeper() override;

    double getPhysicalTime();
    double getTime() { return getPhysicalTime() - discardedTime; }
    // Seconds on the millisecond clock since the keeper started.
    double getAbsoluteTime();
    // Starts or ends a stretch of left-out time, by the engine's bTickWhilePaused.
    void onZEQmodeChange(int oldMode, int newMode) override;
    void applyModeChange(int oldMode, int newMode, bool bTickWhilePaused);

    int64_t qpcBase = 0;
    int64_t qpcFrequency = 0;
    double secondsPerCount = 0.0;
    bool bHighPerformanceCounter = false;
    int timerGranularity = 0;
    double discardStart = 0.0;
    double discardedTime = 0.0;
    double lastPhysicalTime = 0.0;
    double absoluteTimeOrigin = 0.0;
    bool bCalibrated = false;

    TimeSource& source;
};
