// "Wormhole": a large ring of four concentric circles turns and breathes about a centre that
// wanders near the middle of the screen: optional barriers on the outer circle, young creatures
// on the second, grown ones on the two inner circles. Each member flies in from beyond the screen
// on the side opposite its place in the ring. A safe-zone marker shows at the centre at the start.
#pragma once

#include "game/waves/Wave.h"

class WaveWormhole : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    // The ring: 31 distinct columns (the 32nd is the first again) of four rows.
    static constexpr int32_t COLUMNS = 31;
    static constexpr int32_t ROWS = 4;

    WaveWormhole();

    // The base's start, then the safe-zone marker.
    void local_start() override;
    void local_createWave() override;

    // Whether knot (column, row) holds a member: every column of row 1, the even ones elsewhere.
    static bool holdsMember(int32_t column, int32_t row) { return column % 2 == 0 || row == 1; }
};
