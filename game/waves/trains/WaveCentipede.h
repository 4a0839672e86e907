// "Centipede": with the camera turned a quarter, one long zigzag winds through the play area in
// four rows that narrow step by step; four trains of 12, 24, 36 and 48 creatures, one train at a
// time, run along it nose to tail and leave for good at its end.
#pragma once

#include "game/waves/Wave.h"

class WaveCentipede : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr float HEADING = -1.5707964f;

    WaveCentipede();

    // The base's start, then the turned camera at zoom 1, whatever the wave before used.
    void local_start() override;
    void local_createWave() override;
};
