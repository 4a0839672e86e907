// CLOCK_MONOTONIC timing.
#include "platform/Clock.h"

#include <cerrno>
#include <ctime>

namespace platform
{

// Reads the monotonic clock and sleeps against it; a relative sleep becomes an absolute deadline,
// so both kinds share one wait loop.
int64_t monotonicNanoseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

uint32_t monotonicMilliseconds()
{
    return static_cast<uint32_t>(monotonicNanoseconds() / 1000000);
}

void sleepMilliseconds(int64_t milliseconds)
{
    if (milliseconds < 0) milliseconds = 0;
    sleepUntilNanoseconds(monotonicNanoseconds() + milliseconds * 1000000);
}

void sleepUntilNanoseconds(int64_t deadline)
{
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(deadline / 1000000000LL);
    ts.tv_nsec = static_cast<long>(deadline % 1000000000LL);
    // A negative deadline would give negative nanoseconds, which clock_nanosleep rejects.
    if (deadline < 0) return;
    // The error comes back as the return value, not in errno.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

} // namespace platform
