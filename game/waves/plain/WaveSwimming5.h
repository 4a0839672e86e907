// "Do the Backstroke": ten schools of random size swim across the view one after another, each a
// grid of creatures on a formation that wiggles along a zigzag at a random height, by turns right
// to left and left to right; young on the outer columns, grown inside. The next school comes at
// once when none is left, else after a random pause of 1 to 8 seconds.
#pragma once

#include "game/waves/Wave.h"

class WaveSwimming5 : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    // A path never holds more vertices than this.
    static constexpr int32_t MAX_PATH_VERTICES = 999;

    WaveSwimming5();

    void local_createWave() override;
};
