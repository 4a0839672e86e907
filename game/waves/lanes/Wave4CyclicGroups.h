// "Taking Turns": four grids of twelve take turns round one closed path. Each drops in from far
// above, glides onto the path at its own quarter and then travels on from quarter to quarter for as
// long as it lives. The first time the grids carry creatures, two of them in eggs down the middle
// column; the repeat (seen from further off) carries heavy creatures and two optional barrier
// spheres per grid instead.
#pragma once

#include "game/waves/WaveWiderOnRepeat.h"

#include <cstdint>

class Wave4CyclicGroups : public WaveWiderOnRepeat
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t GROUP_COUNT = 4;
    // The path fractions that bound its quarters: quarter q runs from QUARTERS[q] to QUARTERS[q + 1].
    static constexpr float QUARTERS[GROUP_COUNT + 1] = {0.0f, 0.29f, 0.5f, 0.695f, 1.0f};

    Wave4CyclicGroups();

    void local_createWave() override;
};
