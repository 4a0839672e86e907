// The full-screen wipe of concentric black rings that the root screen manager keeps above every
// screen. Setting targetCoverage to 1 closes it (the centre first, the rim last), 0 opens it;
// coverage follows at 3 per second.
#pragma once

#include "engine/media/graphics/Renderable.h"

#include <vector>

class VertexBuffer;

class TransitionRings : public Renderable
{
public:
    TransitionRings();
    ~TransitionRings() override;

    void tick(double time, double dt) override;
    void render() override;

    // The radii at which the rings meet, from 0 out past `reach` (half the screen's diagonal).
    static std::vector<float> ringEdges(float reach);
    // Half the logical screen's diagonal, from its halves taken as integers.
    static float screenReach(int width, int height);

    float coverage = 0.0f;
    float targetCoverage = 0.0f;

private:
    VertexBuffer* strip = nullptr;
};
