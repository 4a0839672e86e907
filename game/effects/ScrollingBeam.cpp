// The scrolling beam.
#include "game/effects/ScrollingBeam.h"

// Runs a beam through its delay and then its lifetime; the texture scrolls from the first tick,
// even while hidden. With the lifetime left at 0 the beam dies as soon as the delay is over.
ScrollingBeam::ScrollingBeam(float scrollSpeed, Quad* source)
{
    bSkipVisibility = true;
    bOwnsSkin = true;
    setSkin(new ScrollingQuad(source, scrollSpeed));
}

void ScrollingBeam::follow(ZeqBase* object)
{
    followed.set(object);
    // Tells a beam that never followed anything from one whose object is gone, as the reference is
    // unset in both cases.
    bFollowing = object != nullptr;
}

void ScrollingBeam::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    quad()->tick(time, dt);
    if (bFollowing && !followed.isSet()) {
        bDead = true;
        return;
    }
    if (delay > 0.0) delay -= dt;
    if (delay <= 0.0) {
        lifetime -= dt;
        if (lifetime <= 0.0) bDead = true;
    }
}

void ScrollingBeam::render()
{
    if (delay <= 0.0) Renderable::render();
}
