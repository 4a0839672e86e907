// The system's monotonic clock and sleeping. Time never steps backwards here; wall-clock
// changes do not reach the engine's timing.
#pragma once

#include <cstdint>

namespace platform
{

// CLOCK_MONOTONIC in nanoseconds.
int64_t monotonicNanoseconds();
// CLOCK_MONOTONIC in milliseconds, as a 32-bit count that wraps after about 49.7 days.
uint32_t monotonicMilliseconds();
void sleepMilliseconds(int64_t milliseconds);
// Sleeps until CLOCK_MONOTONIC reaches the deadline (absolute, so an interrupted or late
// wake-up does not add up); returns at once when the deadline has passed.
void sleepUntilNanoseconds(int64_t deadline);

} // namespace platform
