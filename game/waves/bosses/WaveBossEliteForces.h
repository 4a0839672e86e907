// "Special Forces": the elite soldier alone, at the normal field.
#pragma once

#include "game/waves/bosses/BossWave.h"

class WaveBossSpecialForces : public BossWave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveBossSpecialForces();

    void local_createWave() override;
};
