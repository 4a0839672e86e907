// The galaxy picture behind the star map and the story scenes, with glints that come and go
// anywhere in an area three screens wide and high around it.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/V3.h"
#include "engine/media/graphics/Renderable.h"

// A star's glint: it grows from nothing and shrinks back while turning, over one to two seconds,
// then removes itself.
class GlintSprite : public Renderable
{
public:
    explicit GlintSprite(const V3& at);

    void tick(double time, double dt) override;

    float rate = 1.0f;
    float phase = 0.0f;
};

class GalaxyBackdrop : public ZeqBase
{
public:
    GalaxyBackdrop();

    void tick(double time, double dt) override;

    // 0 until the first tick, which only schedules the first glint.
    double nextGlintTime = 0.0;
    Renderable* picture = nullptr;
};
