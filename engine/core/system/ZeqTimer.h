// Frame pacing: at the end of each ticking frame, waits until one frame period has passed
// since the end of the previous frame, then advances the frame clock. A frame that overran
// does not wait, and the clock restarts from its end, so overruns do not pile up.
//
// Fast-forward (headless test runs): every frame advances the frame clock by exactly one period,
// and frames follow each other as soon as the wall clock allows that many periods per period, so
// the game plays as at normal speed, only sooner.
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
    // Above 1: frames of one period each, at most this many times as fast as the wall clock.
    double fastForward = 0.0;
    // Fast-forward: the engine time at which the last frame was let go.
    double paceTime = 0.0;

    // The longest single wait; a longer period logs a warning and ends the wait there.
    static constexpr double WAIT_LIMIT = 1.0;
};
