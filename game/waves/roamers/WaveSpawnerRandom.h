// "Spawning Trouble": one spawner drops in above the top centre and roams between random points
// of the view, letting its thirty-two creatures out in bursts of three; each flies one curve to a
// random point of the upper view and stays there, but for the four zapper saucers, which keep
// flying from point to point.
#pragma once

#include "game/waves/Wave.h"

class WaveSpawnerRandom : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t MEMBER_COUNT = 32;

    WaveSpawnerRandom();

    void local_createWave() override;
};
