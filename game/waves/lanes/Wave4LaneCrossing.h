// "Four-lane Merge": creatures cross the screen on four lanes at fixed heights, neighbouring lanes
// flying opposite ways. Four phases of twelve columns of four (one creature a lane) come one after
// the other, a column a second; a phase starts only when the one before is gone, and every phase
// flips the lanes' directions.
#pragma once

#include "game/waves/Wave.h"

#include <cstdint>

class Wave4LaneCrossing : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t LANE_COUNT = 4;

    Wave4LaneCrossing();

    void local_createWave() override;

    // The height of lane `lane` (0 lowest) at this half visible height: whole units, the lanes
    // spread evenly from -0.1 to 0.65 half heights.
    static float laneHeight(int32_t lane, float halfHeight);
};
