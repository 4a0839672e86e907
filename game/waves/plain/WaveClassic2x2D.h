// "Rectangular Layouts": a grid of cells high on the screen, four enemies to a cell. They fly in
// from beyond the bottom corners, take the corners of a small square around the cell's centre and
// walk round it for the rest of the wave. On its repeat the grid is 6 x 3, of armoured creatures
// and optional barriers, seen from further off.
#pragma once

#include "game/waves/WaveWiderOnRepeat.h"

class WaveClassic2x2D : public WaveWiderOnRepeat
{
    ZEQ_DECLARE_CLASS();

public:
    WaveClassic2x2D();

    void local_createWave() override;
};
