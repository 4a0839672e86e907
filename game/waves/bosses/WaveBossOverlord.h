// "The Overlord's Apprentice": the beam-firing overlord, which rises from below; a danger strip
// warns of the zone it comes up through.
#pragma once

#include "game/waves/bosses/BossWave.h"

class WaveBossOverlord : public BossWave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveBossOverlord();

    void local_start() override;
    void local_createWave() override;
};
