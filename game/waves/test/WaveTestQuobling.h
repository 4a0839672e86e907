// A wave to try a single creature: one young creature, standing where its construction puts it,
// with no title of its own. No campaign wave plays it; it starts by its class id alone (the
// start-class test switch) and ends like any wave, when the creature is dead.
#pragma once

#include "game/waves/Wave.h"

class WaveTestQuobling : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    // The base's start, then the plain field.
    void local_start() override;
    void local_createWave() override;
};
