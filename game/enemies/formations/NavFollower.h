// An invisible, untouchable anchor that only follows its navigator: the level places it and drives
// it with navigation commands, and other objects hang on it. It has no circle, so shots pass
// through it; it keeps no wave running and counts in no statistics. In the debug display it shows
// as a magenta group marker.
#pragma once

#include "game/enemies/Enemy.h"

class NavFollower : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    NavFollower();

    // Position from the navigator, and its heading unless the navigator leaves the rotation alone.
    void tick(double time, double dt) override;
};
