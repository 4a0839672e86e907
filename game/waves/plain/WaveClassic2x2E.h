// "Highly Irregular": a 6 x 2 grid of cells high on the screen, four creatures to a cell let out a
// quarter second apart. They fly in from beyond the bottom corners and walk round a square that
// sinks a step at every corner, back to the top at every lap.
#pragma once

#include "game/waves/Wave.h"

class WaveClassic2x2E : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveClassic2x2E();

    void local_createWave() override;
};
