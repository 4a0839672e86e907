// A one-shot glowing flare: it flickers, shrinks to nothing as its age runs from 0 to 1 and then
// removes itself. Game code creates it at a point and forgets it.
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/media/graphics/Renderable.h"

class FlareFlash : public Renderable
{
public:
    // `rate` is age per second: the flare lasts 1 / rate seconds.
    FlareFlash(Skin* skin, const V3& position, UColor colour, float size, double rate);

    // A flare of the stock images: up to size 2 the small flare at that size, above it the big
    // flare at half the size.
    static FlareFlash* createBySize(const V3& position, UColor colour, float size, double rate);

    // Ages, then a flickering scale of size × (1 − age); dead once the age passes 1.
    void tick(double time, double dt) override;

    float age = 0.0f;
    float size;
    double rate;
};
