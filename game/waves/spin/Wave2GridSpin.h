// "Spin Class": two stages, one after the other. In each, two rippling grids sit at the two ends
// of an oval loop and keep swapping ends, travelling half the loop and pausing in turn; their
// creatures fly in from beyond the side edges onto the knots. A safe strip marks the centre at the
// start. On its repeat the field is turned by half a turn and seen wider, the grids are larger and
// pilots ride their first rows.
#pragma once

#include "game/waves/Wave.h"

class Enemy;
class GridFormation;

class Wave2GridSpin : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    Wave2GridSpin();

    // Turns and widens the field on the repeat, and marks the safe centre.
    void local_start() override;
    void local_createWave() override;

    // The member of stage `stage` at column `column` and row `row` of a grid with `rows` rows,
    // built (and published) but not yet placed; any repeat after the first looks like the first
    // repeat.
    Enemy* createMember(int32_t stage, int32_t column, int32_t row, GridFormation* grid, int32_t rows);
};
