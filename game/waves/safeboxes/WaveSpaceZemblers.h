// "Tribute": a block of 6 x 3 armored creatures marches right, steps down, marches left and so on
// along a fixed zig-zag that closes back to its start; four barriers drop in as cover in the lower
// half of the screen, and a saucer crosses the top of the screen again and again.
#pragma once

#include "game/waves/Wave.h"

class WaveSpaceZemblers : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveSpaceZemblers();

    void local_createWave() override;
};
