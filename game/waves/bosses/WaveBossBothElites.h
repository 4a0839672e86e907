// "Brothers Reunited": the elite soldier and infant together on a field twice as wide; the wave
// ends when both are dead.
#pragma once

#include "game/waves/bosses/BossWave.h"

class WaveBossSpecialBoth : public BossWave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveBossSpecialBoth();

    void local_start() override;
    void local_createWave() override;
};
