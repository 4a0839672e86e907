// "Quoblin Quadrants": an invisible 12 x 6 grid held in the upper middle of the screen whose four
// quadrants fill up from the centre outwards: in each quadrant six ever larger groups (a barrier
// sphere, then armoured, heavy and plain creatures, then two swarms of young ones) fly in from the
// quadrant's corner of the screen, each only after the group before it in that quadrant is gone.
#pragma once

#include "game/waves/Wave.h"

class WaveQuadrantReinforcements : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveQuadrantReinforcements();

    void local_createWave() override;
};
