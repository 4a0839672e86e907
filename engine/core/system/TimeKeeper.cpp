// The engine clock.
#include "engine/core/system/TimeKeeper.h"

#include "engine/core/system/Log.h"
#include "engine/core/system/Logger.h"
#include "engine/core/system/ZeqServices.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace
{
// Turns raw counter readings into the engine's seconds. The constructor fixes the counter's base
// and the millisecond clock's origin, and getPhysicalTime() scales counts from that base, falling
// back to the millisecond clock when there is no counter. getTime() subtracts discardedTime, which
// applyModeChange() raises after a pause or freeze.
void logFor(const UChar* function, const UString& text)
{
    zeqLog(u"%s(): %s", function, text.c_str());
}
} // namespace

int64_t TimeSource::counter()
{
    return platform::monotonicNanoseconds();
}

uint32_t TimeSource::milliseconds()
{
    return platform::monotonicMilliseconds();
}

void TimeSource::sleepMilliseconds(int64_t milliseconds)
{
    platform::sleepMilliseconds(milliseconds);
}

// The start is read first so that the deadline counts from the call: 0.25 s becomes start +
// 250000000 ns. Zero or negative durations return without sleeping.
void TimeSource::sleepFor(double seconds)
{
    int64_t start = platform::monotonicNanoseconds();
    if (seconds <= 0) return;
    platform::sleepUntilNanoseconds(start + static_cast<int64_t>(seconds * 1e9));
}

// Built on first use and shared by every caller.
TimeSource& TimeSource::system()
{
    static TimeSource source;
    return source;
}

TimeKeeper::TimeKeeper(TimeSource& source) : source(source)
{
    const UChar* fn = u"TimeKeeper::TimeKeeper";
    logFor(fn, u"Starting...");
    // The system timer sleeps with nanosecond resolution; the finest period asked of it is 1 ms.
    const int periodMin = 1;
    const int periodMax = 1000000;
    logFor(fn, formatString(u"Multimedia timer granularity: wPeriodMin=%d", periodMin));
    logFor(fn, formatString(u"Multimedia timer granularity: wPeriodMax=%d", periodMax));
    timerGranularity = std::min(std::max(1, periodMin), periodMax);
    logFor(fn, formatString(u"Using a timer granularity of %d ms.", timerGranularity));

    // A frequency of 0 leaves bHighPerformanceCounter false, which sends getPhysicalTime() to the
    // millisecond clock.
    qpcFrequency = source.counterFrequency();
    if (qpcFrequency == 0) {
        logFor(fn, u"QueryPerformanceFrequency failed (no high-performance counter available).");
    } else {
        logFor(fn, formatString(u"Created high performance counter, %I64d Hz.", static_cast<long long>(qpcFrequency)));
        secondsPerCount = 1.0 / static_cast<double>(qpcFrequency);
        bHighPerformanceCounter = true;
        qpcBase = source.counter();
    }

    source.sleepMilliseconds(1);
    // t1 is the time at which a perfect second sleep would end, so t2 - t1 is its overshoot:
    // waking after 1.2 ms logs 0.200 ms.
    double t1 = getTime() + 0.001;
    source.sleepMilliseconds(1);
    double t2 = getTime();
    logFor(fn, formatString(u"sleep() accuracy: %.3lf ms.", (t2 - t1) * 1000.0));

    absoluteTimeOrigin = source.milliseconds() / 1000.0;
    logFor(fn, formatString(u"absoluteTimeOrigin: %.6lf.", absoluteTimeOrigin));
    // Without a counter, the getTime() calls above ran while the origin was still 0 and stored the
    // raw clock reading here. Left in place, it would hold the physical time at that value until
    // the clock caught up.
    lastPhysicalTime = 0.0;
    logFor(fn, u"Started.");
}

TimeKeeper::~TimeKeeper() = default;

// A root record of its own, as the engine's other services.
ZEQ_REGISTER_CLASS_NO_FACTORY(TimeKeeper, TimeKeeper);

double TimeKeeper::getAbsoluteTime()
{
    return source.milliseconds() / 1000.0 - absoluteTimeOrigin;
}

double TimeKeeper::getPhysicalTime()
{
    double t;
    if (bHighPerformanceCounter) {
        t = static_cast<double>(source.counter() - qpcBase) * secondsPerCount;
        // Over five seconds the 1 ms step of the coarse clock is only 0.02 %, far below the 2 %
        // tolerance.
        if (!bCalibrated && t > 5.0) {
            const UChar* fn = u"TimeKeeper::getPhysicalTime";
            logFor(fn, u"Calibrating timerPeriod...");
            double a = getAbsoluteTime();
            logFor(fn, formatString(u"getAbsoluteTime() delta: %.9lf", a));
            logFor(fn, formatString(u"QueryPerformanceCounter() delta: %.9lf", t));
            double drift = (t - a) / a;
            logFor(fn, formatString(u"QueryPerformanceCounter() drift: %.9lf%%", drift * 100.0));
            if (std::fabs(drift) > 0.02) {
                logFor(fn, u"WARNING: Skew is too great. Calibrating...");
                // Moving the base and scaling the period together keep the reading continuous
                // while its rate changes. Example: t = 5.5 and a = 5.0 give a drift of 0.1 and a
                // shift worth 0.55 s; the base moves back to make 6.05 s, and scaling by 5.0 / 5.5
                // gives 5.5 again.
                auto shift = static_cast<int64_t>(static_cast<double>(qpcFrequency) * drift * t);
                logFor(fn, formatString(u"HPCdrift: %I64d", static_cast<long long>(shift)));
                double scale = a / t;
                logFor(fn, formatString(u"Period scaling factor: %.6lf", scale));
                qpcBase -= shift;
                secondsPerCount *= scale;
                double adjusted = static_cast<double>(source.counter() - qpcBase) * secondsPerCount;
                logFor(fn, formatString(u"QueryPerformanceCounter() delta (after adjustment): %.9lf", adjusted));
            }
            // Set within tolerance too, so the check runs once per keeper.
            bCalibrated = true;
        }
    } else {
        t = getAbsoluteTime();
    }
    // Never goes backwards: a smaller reading returns the last value handed out.
    if (lastPhysicalTime > t) return lastPhysicalTime;
    lastPhysicalTime = t;
    return t;
}

void TimeKeeper::onZEQmodeChange(int oldMode, int newMode)
{
    // Without an engine object, time counts as not ticking while paused.
    applyModeChange(oldMode, newMode, zeq && zeq->bTickWhilePaused);
}

// Normally the stretch runs from MODE_OK to MODE_PAUSED and back; with tickWhilePaused it runs
// from MODE_PAUSED to MODE_FROZEN and back. Other changes are ignored, so this relies on modes
// moving one step at a time. A stretch from 10.0 to 14.0 adds 4.0 to discardedTime, and only when
// it ends.
void TimeKeeper::applyModeChange(int oldMode, int newMode, bool tickWhilePaused)
{
    int startFrom = tickWhilePaused ? MODE_PAUSED : MODE_OK;
    int stretchMode = tickWhilePaused ? MODE_FROZEN : MODE_PAUSED;
    const UChar* fn = u"TimeKeeper::onZEQmodeChange";
    if (oldMode == startFrom && newMode == stretchMode) {
        discardStart = getPhysicalTime();
        logFor(fn, formatString(u"Starting to discard time at %.3lf.", discardStart));
    } else if (oldMode == stretchMode && newMode == startFrom) {
        discardedTime += getPhysicalTime() - discardStart;
        logFor(fn, formatString(u"Discarded time is now %.3lf.", discardedTime));
    }
}
