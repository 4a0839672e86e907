// "Interchangeable Squares": two square grids of 7 x 7 knots hang in the upper half of the view,
// one left and one right, and turn step by step in opposite directions. Each carries a pilot in
// its centre behind four barrier segments; the other members drop in from above onto their knots
// and, every five seconds, move between their knot and a partner knot: by a checkerboard rule
// either the same knot of the other grid or the mirror knot across their own grid's diagonal.
#pragma once

#include "game/waves/Wave.h"

class Enemy;

class Wave2SquareSwap : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    Wave2SquareSwap();

    void local_createWave() override;

    // The member of the knot at column `column` and row `row` (0 to 6), built and published but
    // not yet placed. The four corner knots of the inner 3 x 3 block have none: the caller skips
    // them.
    Enemy* createMember(int32_t column, int32_t row);
};
