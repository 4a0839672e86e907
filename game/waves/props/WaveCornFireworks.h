// "Amazing Maize": twelve corn fireworks rise one after another from below the screen, each along
// a curve to a random point where it bursts. The camera turns upside down and a danger strip marks
// the bottom edge, where they come from.
#pragma once

#include "game/waves/Wave.h"

class WaveCornFireworks : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveCornFireworks();

    // The base's start, then the reversed heading and the strip along the bottom.
    void local_start() override;
    void local_createWave() override;
};
