// One of the fronds that sway round a cave plant: it loops on a slow Lissajous path about the
// plant's middle and follows the plant wherever it moves. It lives as long as its plant.
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/media/graphics/Renderable.h"

class CavePlantFrond : public Renderable
{
public:
    // Six draws of the local generator, in order: radius, phase, time offset, time rate, scale,
    // turn.
    CavePlantFrond(Renderable* plant, UColor colour);

    void tick(double time, double dt) override;

    Renderable* plant; // the owner; not owned
    float radius;
    float phase;
    double timeOffset;
    double timeRate;
};
