// "Quobling Gatling Gun": an invisible carrier glides down from far above the view and stops in
// its upper half with a chaingun riding on it. Below, three conveyor tracks run across the view by
// turns right to left and left to right; eight creatures a track dive in from above and settle on
// their track an eighth of it apart, circulating with it for the rest of the wave.
#pragma once

#include "game/waves/Wave.h"

class WaveChaingunIntroduction : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveChaingunIntroduction();

    void local_createWave() override;
};
