// The starfield behind the menu screens: the global object keeps one, and every menu screen names
// it as its backdrop, so the same slowly drifting stars show behind them all. It is ticked only
// while a screen draws it as its backdrop.
#pragma once

#include "engine/media/animation/ContextBlender.h"

class ContextBackground : public ContextBlender
{
public:
    // How fast the camera rises over the stars, in units per second: they drift down the screen.
    static constexpr float CAMERA_RISE = 16.0f;

    // The plain starfield as its one child.
    ContextBackground();

    void tickContents(double time, double dt) override;
};
