// "Giant Robotic Space Crab v2.0 / New and Improved!": the crab boss with its four launching
// arms; the wave ends once the arms have gone with the body.
#pragma once

#include "game/waves/bosses/BossWave.h"

class WaveBossCrabV2 : public BossWave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveBossCrabV2();

    void local_createWave() override;
};
