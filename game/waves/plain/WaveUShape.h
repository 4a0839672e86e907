// "Overarching Quoblins": two danger strips near the lower corners, then three groups one after
// the other, each a pair of 12 x 2 blocks of creatures that rise from below on either side, arc
// over the top crossing each other and dive out on the opposite side; each group holds more grown
// creatures among the young than the one before.
#pragma once

#include "game/waves/Wave.h"

class WaveUShape : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveUShape();

    // The base's start, then the danger strips.
    void local_start() override;
    void local_createWave() override;
};
