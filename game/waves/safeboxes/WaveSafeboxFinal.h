// "Satellite Stock": a slowly turning, breathing ring of three circles of young creatures with four
// safeboxes in the middle circle, the outer circle closed by a chain of electric fences, its
// centre wandering near the middle of the screen. Each member comes in from beyond the edge
// opposite its place and crosses the screen to reach it; a safe strip marks the centre at the
// start.
#pragma once

#include "game/waves/Wave.h"

class WaveSafeboxFinal : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveSafeboxFinal();

    // Marks the safe centre, sized by the screen alone.
    void local_start() override;
    void local_createWave() override;
};
