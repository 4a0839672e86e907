// "Special Needs": the elite infant alone, at the normal field.
#pragma once

#include "game/waves/bosses/BossWave.h"

class WaveBossSpecialNeeds : public BossWave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveBossSpecialNeeds();

    void local_createWave() override;
};
