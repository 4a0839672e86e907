// "Single File": six spawners slide down into a row just below the top edge; each, from its own
// shuffled moment, drops a column of sixteen straight down the screen in four bursts of four:
// young creatures, grown ones, heavy ones, then bonus eggs with a heavy one inside. What reaches
// the bottom leaves the screen; a heavy one set free from its egg stays and roams the upper view.
#pragma once

#include "game/waves/Wave.h"

class WaveSpawnerRow : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t SPAWNER_COUNT = 6;
    static constexpr int32_t MEMBERS_PER_SPAWNER = 16;

    WaveSpawnerRow();

    void local_createWave() override;
};
