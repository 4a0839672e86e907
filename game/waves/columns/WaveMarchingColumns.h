// "Marching On": the camera turns a quarter and a danger strip marks the left of the screen; 13
// ranks of creatures then march in a queue along a fixed line, four out at a time and evenly
// spaced, the others stepping up whenever the front rank falls. Odd ranks carry barriers, and the
// last rank is six zapper saucers.
#pragma once

#include "game/waves/Wave.h"

class WaveMarchingColumns : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveMarchingColumns();

    // The base's start, then the turned heading and the danger strip.
    void local_start() override;
    void local_createWave() override;
};
