// "Boldly Goes Wherever it Pleases": the second fight against the space ship, with the camera
// turned round; the ship changes sides once. The wave ends once the wreck has left the screen.
#pragma once

#include "game/waves/bosses/BossWave.h"

class WaveBossMothershipB : public MothershipBossWave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveBossMothershipB();

    void local_start() override;
    void local_createWave() override;
};
