// A feather drifting down after a hit on a feathered creature: it flies out over a second, sinks
// at 64 units a second, sways more and more and flutters ever slower, and shrinks away over the
// last 15 percent of its life.
#pragma once

#include "engine/media/graphics/Renderable.h"

class Texture;

class FallingFeather : public Renderable
{
public:
    // Kind 0 is twice as large and lives twice as long; kind 6 is a small golden feather.
    FallingFeather(int32_t kind, const V3& position, float speed, float angle);

    void tick(double time, double dt) override;

    V3 start;
    V3 end;
    double lifetime;
    double wobbleFreq;
    double wobblePhase;
    float size;
    Texture* frames; // not owned
    float flutterSpeed;
    float animPhase;
};
