// "Military Parade": 32 heavy creatures in pilot dress, eight columns of four, swoop in from above
// one by one along curves into a block in the upper half of the screen; the whole block then sways
// on a small closed loop around the centre.
#pragma once

#include "game/waves/Wave.h"

class WavePilotIntroduction : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WavePilotIntroduction();

    void local_createWave() override;
};
