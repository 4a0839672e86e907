// "Mothership Encounter": the first fight against the space ship, which holds the top edge of a
// field twice as wide. The wave ends once the wreck has drifted off the screen.
#pragma once

#include "game/waves/bosses/BossWave.h"

class WaveBossMothershipA : public MothershipBossWave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveBossMothershipA();

    void local_createWave() override;
};
