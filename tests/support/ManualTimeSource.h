// Time that moves only when the test or a sleep moves it: an engine or a service on this clock
// never waits on the real one, and every wait it asked for is kept for the test to check.
#pragma once

#include "engine/core/system/TimeKeeper.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace testsupport
{

class ManualTimeSource : public TimeSource
{
public:
    int64_t counterFrequency() override { return 1000000000; }
    int64_t counter() override { return nanoseconds; }
    uint32_t milliseconds() override { return static_cast<uint32_t>(nanoseconds / 1000000); }
    void sleepMilliseconds(int64_t ms) override
    {
        sleeps.push_back(ms);
        nanoseconds += ms * 1000000;
    }
    void sleepFor(double seconds) override
    {
        waits.push_back(seconds);
        if (seconds > 0) advance(seconds);
    }
    void advance(double seconds) { nanoseconds += std::llround(seconds * 1e9); }

    int64_t nanoseconds = 0;
    // The millisecond sleeps and the precise waits asked for, in order.
    std::vector<int64_t> sleeps;
    std::vector<double> waits;
};

} // namespace testsupport
