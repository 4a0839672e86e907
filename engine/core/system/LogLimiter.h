// Keeps input from outside from growing the log without bound: a reason (a kind of rejected
// datagram, say) gets at most one line per period; the lines held back meanwhile are counted, and
// the count goes with the next line of that reason or, when the reason has gone quiet, with a
// summary once its period is over.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class LogLimiter
{
public:
    explicit LogLimiter(int reasons, double period = 1.0);

    // Whether a line of the reason may be written at `now` (seconds of any steady clock). When it
    // may, `held` receives the lines held back since the last one of that reason; when it may not,
    // this line is counted among them.
    bool admit(int reason, double now, int64_t& held);
    // For each reason whose period is over with lines held back: report(reason, held), and the
    // count starts again. The report counts as that reason's line.
    void flush(double now, const std::function<void(int reason, int64_t held)>& report);
    // Lines held back of one reason, not yet reported.
    int64_t heldBack(int reason) const;

    double period;

private:
    struct Reason {
        double lastLine = 0.0;
        bool bWritten = false;
        int64_t held = 0;
    };
    std::vector<Reason> state;
};
