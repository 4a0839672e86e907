// "Nasty Surprise": a highway of 32 bonus eggs in four lanes across the upper part of the screen,
// the lanes scrolling sideways by turns left and right while the whole highway sways on a small
// loop; every third egg of a lane hides a pilot saucer that attacks and roams once it is shot free.
#pragma once

#include "game/waves/Wave.h"

class WaveHighwayFromKZ4 : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveHighwayFromKZ4();

    void local_createWave() override;
};
