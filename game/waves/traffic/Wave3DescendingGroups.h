// "Three-Stroke Engine": an invisible carrier glides down from above the screen and stops; it
// carries three swaying grids of creatures side by side and eight barrier blocks between them.
// The grids take turns like pistons: each waits, plunges 250 units and rises back, 3 s after the
// one before it, then keeps plunging on a 9 s cycle. The field is seen wider for this wave.
#pragma once

#include "game/waves/Wave.h"

class Wave3DescendingGroups : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr float WIDE_ZOOM = 1.25f;

    Wave3DescendingGroups();

    // The base's start, then the wider field whatever the repeat index.
    void local_start() override;
    void local_createWave() override;
};
