// "From Cover To Cover": each side of the screen gets three curved walls of optional barriers;
// creatures then come in pairs from both sides, sixteen at a time, and move from cover to cover:
// three loiters in a box on one side, a dash across, three loiters there and a dash back, for ever.
// The creatures grow tougher as the wave goes on.
#pragma once

#include "game/waves/Wave.h"

class WaveFromCoverToCover : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveFromCoverToCover();

    void local_createWave() override;
};
