// Lines per reason and period, and the counts of those held back.
#include "engine/core/system/LogLimiter.h"

LogLimiter::LogLimiter(int reasons, double seconds)
    : period(seconds), state(static_cast<size_t>(reasons > 0 ? reasons : 0))
{
}

bool LogLimiter::admit(int reason, double now, int64_t& held)
{
    held = 0;
    if (reason < 0 || static_cast<size_t>(reason) >= state.size()) return false;
    Reason& r = state[static_cast<size_t>(reason)];
    // A clock that went back (a restarted engine) opens the reason again rather than muting it.
    if (r.bWritten && now >= r.lastLine && now < r.lastLine + period) {
        ++r.held;
        return false;
    }
    held = r.held;
    r.held = 0;
    r.lastLine = now;
    r.bWritten = true;
    return true;
}

void LogLimiter::flush(double now, const std::function<void(int, int64_t)>& report)
{
    for (size_t i = 0; i < state.size(); ++i) {
        Reason& r = state[i];
        if (r.held == 0 || (now >= r.lastLine && now < r.lastLine + period)) continue;
        const int64_t held = r.held;
        r.held = 0;
        r.lastLine = now;
        report(static_cast<int>(i), held);
    }
}

int64_t LogLimiter::heldBack(int reason) const
{
    if (reason < 0 || static_cast<size_t>(reason) >= state.size()) return 0;
    return state[static_cast<size_t>(reason)].held;
}
