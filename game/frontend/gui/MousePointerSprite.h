// The pointer the game draws itself: frames of the "mousePointer" set, played forward while a
// pointer is held and back when it is released. It follows the pointer of the context that ticks
// it (the root screen manager's pointer layer).
#pragma once

#include "engine/media/graphics/Renderable.h"

class Texture;

class MousePointerSprite : public Renderable
{
public:
    MousePointerSprite();
    void tick(double time, double dt) override;

    Texture* pointerFrames = nullptr; // not owned; null while the set is missing
    float pressLevel = 0.0f;
};
