// "Kick it!": four lines of creatures, one line at a time, drop in from above the screen, each with
// a football at its feet; they hover for five seconds, fly back up and are gone, while their balls
// are kicked about. On its second use the wave has three times as many creatures a line, standing
// at three staggered heights.
#pragma once

#include "game/waves/Wave.h"

class WaveFootballKick : public Wave
{
    ZEQ_DECLARE_CLASS();

public:
    WaveFootballKick();

    void local_createWave() override;

    // The creatures of line `line` (0 to 3) on the use `repeat` (0 or more).
    static int32_t lineSize(int32_t line, int32_t repeat);
};
