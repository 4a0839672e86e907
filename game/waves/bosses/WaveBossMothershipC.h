// "Final Confrontation": the last fight against the space ship, which moves to another edge at
// every damage stage; the wave ends when its wreck blows up.
#pragma once

#include "game/waves/bosses/BossWave.h"

class WaveBossMothershipC : public MothershipBossWave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveBossMothershipC();

    void local_createWave() override;
};
