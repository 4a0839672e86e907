// Keeps input from outside from growing the log without bound: a reason (a kind of rejected
// datagram, say) gets at most one line per period, or a burst of a few lines after a quiet while
// when the reason allows one (players joining together); the lines held back meanwhile are counted,
// and the count goes with the next line of that reason or, when the reason has gone quiet, with a
// summary once a line of it may be written again.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class LogLimiter
{
public:
    explicit LogLimiter(int reasons, double period = 1.0);

    // Lets the reason write up to `lines` lines at once after being quiet for as many periods;
    // over time it still writes one line per period. 1 (every reason's start): no burst.
    void setBurst(int reason, int lines);
    // Whether a line of the reason may be written at `now` (seconds of any steady clock). When it
    // may, `held` receives the lines held back since the last one of that reason; when it may not,
    // this line is counted among them.
    bool admit(int reason, double now, int64_t& held);
    // For each reason with lines held back that may write again: report(reason, held), and the
    // count starts again. The report counts as that reason's line.
    void flush(double now, const std::function<void(int reason, int64_t held)>& report);
    // Lines held back of one reason, not yet reported.
    int64_t heldBack(int reason) const;

    double period;

private:
    struct Reason {
        double lastLine = 0.0;
        // When the reason has written its allowance (a period per line since its last quiet
        // while): a line may be written from `burst` - 1 periods before it.
        double due = 0.0;
        bool bWritten = false;
        int64_t held = 0;
        int burst = 1;
    };
    bool mayWrite(const Reason& r, double now) const;
    void wrote(Reason& r, double now) const;
    std::vector<Reason> state;
};
