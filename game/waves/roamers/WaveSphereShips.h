// "Ironing out the Kinks": ten sphere ships come one after another from random points above the
// top edge; each flies three curves to random points of the view, swings through the centre and
// leaves below the bottom edge. The next comes at once when none is left, else after a random
// pause of 1 to 10 seconds.
#pragma once

#include "game/waves/Wave.h"

class WaveSphereShips : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t SHIP_COUNT = 10;

    WaveSphereShips();

    void local_createWave() override;
};
