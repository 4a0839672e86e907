// A beam whose texture scrolls along it, shown after a delay for a lifetime, optionally bound to
// an object whose end removes it. The creator sets the lifetime, delay, followed object and the
// beam's length (through its skin) and places it.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/media/graphics/Renderable.h"
#include "game/effects/ScrollingQuad.h"

class ScrollingBeam : public Renderable
{
public:
    ScrollingBeam(float scrollSpeed, Quad* source);

    // The beam goes when `object` goes.
    void follow(ZeqBase* object);
    void tick(double time, double dt) override;
    // Nothing while the delay runs.
    void render() override;

    ScrollingQuad* quad() const { return static_cast<ScrollingQuad*>(pSkin); }

    double lifetime = 0.0;
    double delay = 0.0;
    ObjectRef followed{this};
    bool bFollowing = false;
};
