// "Amphitheatrics": eight curved rows of creatures, each a quarter arc whose top sits on the row's
// centre, come down one track in the middle of the screen, wider from the first row to the last,
// young and grown creatures by turns; four rows are out at a time.
#pragma once

#include "game/waves/Wave.h"

class WaveAmphitheatre : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveAmphitheatre();

    void local_createWave() override;

    // Row g's arc at a half visible height: its radius (formed in double, kept as a float) and its
    // members, one per 60 units of the quarter arc plus one (in float).
    static float rowRadius(int32_t g, float halfHeight);
    static int32_t rowMembers(float radius);
};
