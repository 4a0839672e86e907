// "Two Squares": fourteen columns of young creatures fly down one after the other from the top
// centre and spread out into two squares side by side, seven columns of seven each; each square is
// hollow in its middle, where an astronaut sits. Every member wobbles on a small figure of eight
// around its place in its column.
#pragma once

#include "game/waves/Wave.h"

class WaveClassic2Squares : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveClassic2Squares();

    void local_createWave() override;
};
