// "To Infinity and Beyond": two snakes, one after the other, each a 12 x 4 block of creatures on a
// grid that bends along a figure eight around a leader come down to the centre of the screen; the
// second, let out once the first is gone, carries barriers along both long edges.
#pragma once

#include "game/waves/Wave.h"

class WaveInfinity8 : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveInfinity8();

    void local_createWave() override;
};
