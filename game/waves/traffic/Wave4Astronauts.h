// "Quoblinaut Quartet": four astronauts drop in and settle, a quarter apart, on a slowly turning
// closed loop in the upper part of the screen; below them two streams of eight young creatures
// swoop in from above and join two endless tracks that run in opposite directions across the
// lower half.
#pragma once

#include "game/waves/Wave.h"

class Wave4Astronauts : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    Wave4Astronauts();

    void local_createWave() override;
};
