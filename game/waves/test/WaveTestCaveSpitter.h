// A wave to try the fighting cave boss: the boss held halfway between the centre and the right
// edge, and one young creature beside it, with no title of its own. No campaign wave plays it; it
// starts by its class id alone (the start-class test switch) and ends like any wave, once both
// are dead.
#pragma once

#include "game/waves/Wave.h"

class WaveTestCaveSpitter : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    // The base's start, then the plain field.
    void local_start() override;
    void local_createWave() override;
};
