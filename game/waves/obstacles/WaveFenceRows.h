// "Energy Fences": a tall grid of six columns and nine rows scrolls slowly down through the
// screen. Every six seconds one more of its rows fills: four creatures, each riding an invisible
// holder with a barrier hanging below it, between two invisible posts at the row's ends, with
// electric fences across the gaps. A row's members hold their knots for as long as a knot takes
// to cross the screen and are then removed.
#pragma once

#include "game/waves/Wave.h"

class WaveFenceRows : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    // Where a knot enters (top) and leaves (bottom) the screen, and the seconds it takes between
    // them at the grid's speed, for a half visible height.
    struct Crossing {
        float top;
        float bottom;
        double seconds;
    };
    static Crossing crossing(float halfHeight);

    WaveFenceRows();

    void local_createWave() override;
};
