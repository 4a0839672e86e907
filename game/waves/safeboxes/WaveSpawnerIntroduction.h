// "Interdimensional Portals": one spawner descends to the middle of the screen and keeps spinning
// there while it sends out creatures that fly to two swaying 5 x 4 grids left and right of it;
// whenever everything it sent out has been destroyed it fills the grids again, three times in all.
#pragma once

#include "game/waves/Wave.h"

class WaveSpawnerIntroduction : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveSpawnerIntroduction();

    void local_createWave() override;
};
