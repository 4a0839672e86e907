// Frame pacing on the engine clock.
#include "engine/core/system/ZeqTimer.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/core/system/ZeqServices.h"

#include <cmath>

void ZeqTimer::wait()
{
    ZEQ_ASSERT(zeq && zeq->pTimeKeeper);
    wait(*zeq->pTimeKeeper, zeq->osName == u"Windows95");
}

void ZeqTimer::wait(TimeKeeper& clock, bool sleepOnly)
{
    if (fastForward > 1.0) {
        // The wall clock only holds the pace back; the frame clock moves by whole periods.
        const double wallPeriod = period / fastForward;
        const double target = paceTime + wallPeriod;
        const double remaining = target - clock.getTime();
        if (remaining > 0) clock.source.sleepFor(remaining > WAIT_LIMIT ? WAIT_LIMIT : remaining);
        const double now = clock.getTime();
        // A slow frame is not made up for by hurried ones.
        paceTime = now > target ? now : target;
        lateness = now - target;
        previousTime = lastTime;
        lastTime += period;
        return;
    }
    double remaining = lastTime + period - clock.getTime();
    if (remaining > 0) {
        // Whatever is left of the period is waited, even under a millisecond: a frame let go
        // early runs the rate above the maximum. Whole-millisecond sleeps round up for the same
        // reason.
        if (sleepOnly) {
            clock.source.sleepMilliseconds(static_cast<int64_t>(std::ceil(remaining * 1000.0)));
        } else if (remaining > WAIT_LIMIT) {
            clock.source.sleepFor(WAIT_LIMIT);
            zeqLog(u"%s(): %s", u"ZeqTimer::wait", u"Warning: WaitForSingleObject timed out!");
        } else {
            clock.source.sleepFor(remaining);
        }
    }
    double now = clock.getTime();
    previousTime = lastTime;
    lateness = now - (lastTime + period);
    lastTime = now;
}
