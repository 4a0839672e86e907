// "Egg Billiards": four turrets glide from beyond the corners onto their posts in the four
// quadrants, inside a frame of twenty optional barriers that fan in from the middle of each edge.
// Only the turrets hold the wave. While it runs the server swings the camera every 3 s to the next
// diagonal of the screen, round the four corners.
#pragma once

#include "game/waves/Wave.h"

#include <cstdint>

class Wave4Chainguns : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr double SWING_SECONDS = 3.0;
    static constexpr float SWING_RATE = 2.0f;

    Wave4Chainguns();

    // The state part and children, then on the server the camera swing when its time has come.
    void tick(double time, double dt) override;
    void local_createWave() override;

    // The heading towards corner `index` of the visible area (0 top right, 1 top left, 2 bottom
    // left, 3 bottom right) at these half sizes.
    static float diagonalOf(int32_t index, float halfWidth, float halfHeight);

    // Server only, never replicated: seconds since the last swing, between swings, and the
    // diagonal the camera was last turned to (-1 before the first swing).
    double swingTimer = 0.0;
    double swingPeriod = SWING_SECONDS;
    int32_t diagonalIndex = -1;
};
