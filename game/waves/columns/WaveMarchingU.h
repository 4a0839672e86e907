// "Soft in the Middle": a U of marching columns whose bottom lies just above the centre of the
// screen and whose arms rise above the top edge; six columns an arm are out at a time and close
// ranks towards the bottom as the lower ones fall. The outer columns hide creatures in eggs, and a
// bomb sinks slowly into the middle after ten seconds.
#pragma once

#include "game/waves/Wave.h"

class WaveMarchingU : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveMarchingU();

    void local_createWave() override;
};
