// "Waving Flag": a 12 x 5 grid waves like a flag in the upper part of the screen, its rows filling
// a second apart, each by twelve members flying in from above one after another: young creatures
// on the even columns, and on the odd ones grown creatures in the middle rows, eggs holding a
// creature in the top row and optional barriers in the bottom row.
#pragma once

#include "game/waves/Wave.h"

class WaveFlag : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveFlag();

    void local_createWave() override;
};
