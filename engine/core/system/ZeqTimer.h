// Frame pacing: at the end of each ticking frame, waits until one frame period has passed
// since the end of the previous frame, then advances the frame clock. A frame that overran
// does not wait, and the clock restarts from its end, so overruns do not pile up.
#pragma once

class TimeKeeper;
class TimeSource;

class ZeqTimer
{
public:
    // Waits on the engine's clock (zeq->pTimeKeeper).
    void wait();
    // Waits on the given clock; `sleepOnly` is the path for systems without a precise timer.
    void wait(TimeKeeper& clock, bool sleepOnly);

    double lateness = 0.0;
    double lastTime = 0.0;
    double previousTime = 0.0;
    double period = 0.001;

    // The longest single wait; a longer period logs a warning and ends the wait there.
    static constexpr double WAIT_LIMIT = 1.0;
};
