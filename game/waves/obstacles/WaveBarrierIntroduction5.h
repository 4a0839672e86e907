// "Pedal to the Metal": the barriers' first wave. Two belts of eight barriers run across the
// middle of the screen in opposite directions on sagging curves, wrapping round for as long as the
// wave lasts; behind them a swaying 4 x 4 grid of grown creatures fills row by row. The barriers
// are optional: the wave ends when the creatures are gone.
#pragma once

#include "game/waves/Wave.h"

class WaveBarrierIntroduction5 : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveBarrierIntroduction5();

    void local_createWave() override;
};
