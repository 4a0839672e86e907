// "Four-lane Highway": four lanes near the top of the screen carry traffic from left to right, all
// at once: three slow eggs holding zapper saucers on the top lane, six heavy creatures below, then
// 24 creatures and, lowest, 96 fast young creatures. Every lane lets out its traffic at its own
// pace so that each runs for 48 s; the lanes' ends ride an invisible follower circling a small
// loop, so the whole highway sways together.
#pragma once

#include "game/waves/Wave.h"

#include <cstdint>

class Wave4LaneHighway : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t LANE_COUNT = 4;

    Wave4LaneHighway();

    void local_createWave() override;

    // The height of lane `lane` (0 the top one) at this half visible height, in whole units.
    static float laneHeight(int32_t lane, float halfHeight);
};
