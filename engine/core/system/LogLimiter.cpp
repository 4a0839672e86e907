// Lines per reason and period, and the counts of those held back.
#include "engine/core/system/LogLimiter.h"

#include <algorithm>

LogLimiter::LogLimiter(int reasons, double seconds)
    : period(seconds), state(static_cast<size_t>(reasons > 0 ? reasons : 0))
{
}

void LogLimiter::setBurst(int reason, int lines)
{
    if (reason < 0 || static_cast<size_t>(reason) >= state.size()) return;
    // A burst of 0 would move the opening one period past `due`, so 1 is the least.
    state[static_cast<size_t>(reason)].burst = std::max(lines, 1);
}

bool LogLimiter::mayWrite(const Reason& r, double now) const
{
    // A clock that went back (a restarted engine) opens the reason again rather than muting it.
    if (!r.bWritten || now < r.lastLine) return true;
    // With period 1 and burst 3, lines at time 10 after a quiet while move `due` to 11, 12 and 13.
    // The third passes as 10 >= 12 - 2; a fourth must wait until 11.
    return now >= r.due - static_cast<double>(r.burst - 1) * period;
}

void LogLimiter::wrote(Reason& r, double now) const
{
    const bool bFresh = !r.bWritten || now < r.lastLine;
    // Starting from the later of the two keeps the debt of a burst, while a long silence earns no
    // more than the burst.
    r.due = (bFresh ? now : std::max(r.due, now)) + period;
    r.lastLine = now;
    r.bWritten = true;
}

bool LogLimiter::admit(int reason, double now, int64_t& held)
{
    held = 0;
    if (reason < 0 || static_cast<size_t>(reason) >= state.size()) return false;
    Reason& r = state[static_cast<size_t>(reason)];
    if (!mayWrite(r, now)) {
        ++r.held;
        return false;
    }
    held = r.held;
    r.held = 0;
    wrote(r, now);
    return true;
}

void LogLimiter::flush(double now, const std::function<void(int, int64_t)>& report)
{
    for (size_t i = 0; i < state.size(); ++i) {
        Reason& r = state[i];
        if (r.held == 0 || !mayWrite(r, now)) continue;
        const int64_t held = r.held;
        r.held = 0;
        // The count and the allowance are settled before the callback, so an admit() made inside
        // it sees this line as written.
        wrote(r, now);
        report(static_cast<int>(i), held);
    }
}

int64_t LogLimiter::heldBack(int reason) const
{
    if (reason < 0 || static_cast<size_t>(reason) >= state.size()) return 0;
    return state[static_cast<size_t>(reason)].held;
}
