// An egg cracking open: the "eggBreak" sheet played once at a random pace (0.67 to 1.33 s), then
// gone.
#pragma once

#include "engine/media/graphics/Renderable.h"

class Texture;

class EggBreak : public Renderable
{
public:
    EggBreak(float x, float y, float depth);

    // Frame (frames − 1) × progress, truncated; dead once the progress reaches 1.
    void tick(double time, double dt) override;

    Texture* sheet; // not owned
    float progress = 0.0f;
    float rate;
};
