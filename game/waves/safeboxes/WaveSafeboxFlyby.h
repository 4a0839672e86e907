// "Satellite Fly-by": a swaying grid of 13 x 3 places in the middle of the screen, every fourth
// column holding optional barriers and the other places creatures that grow in kind and number
// with each of the class's eight uses (none on the first), while a single safebox makes one slow
// pass across the top of the screen and is lost unless it is shot before it reaches the far side.
#pragma once

#include "game/waves/Wave.h"

class WaveSafeboxFlyby : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    enum Occupant : int32_t { NONE, QUOBLING, QUOBLIN, QUOBLIN_HEAVY, QUOBLIN_ARMORED };
    static constexpr int32_t USES = 8;

    // What sits at a creature place of the use `repeat` (0-7; beyond, the nearest use) whose row
    // plus column has parity `parity`.
    static Occupant occupant(int32_t repeat, int32_t parity);
    // Whether the barriers of the use are of the tougher kind.
    static bool toughBarriers(int32_t repeat);

    WaveSafeboxFlyby();

    void local_createWave() override;
};
