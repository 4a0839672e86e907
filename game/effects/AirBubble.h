// A rising air bubble: it drifts out to its end point over one second, rises 64 units a second,
// wobbles sideways more and more, squashes gently and fades over the last 40 percent of its life.
// Torpedoes, bubble bursts and the ship's exhaust under water leave them.
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/media/graphics/Renderable.h"

class AirBubble : public Renderable
{
public:
    // Bigger bubbles take bigger frames of "airBubble": the size is halved once per frame step
    // while it is above 1.1, and what is left becomes the scale.
    AirBubble(const V3& position, float size, UColor colour, double lifetime, float distance, float angle);

    void tick(double time, double dt) override;

    int32_t frame = 0;
    V3 start;
    V3 end;
    double lifetime;
    double wobbleFreq;
    double wobblePhase;
    float size;
};
