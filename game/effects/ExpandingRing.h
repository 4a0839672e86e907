// A ring that runs out from a point and fades: its outer edge grows to the radius while its inner
// edge follows once the ring is part way through its life, so it thins away as it fades. Inward,
// it plays backwards: it starts at full size and transparent and contracts as it grows opaque.
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/media/graphics/Renderable.h"

class MeshSkin;
class Quad;

class ExpandingRing : public Renderable
{
public:
    // A grid of 64 × 6 knots (32 × 2 at graphics detail 0) with the ring skin's texture repeated
    // `tiling` times round the ring.
    ExpandingRing(Quad* ringSkin, int tiling, const V3& position, UColor colour, float radius,
                  double innerStartFraction, double rate);

    void tick(double time, double dt) override;

    MeshSkin* mesh() const { return pMesh; }

    MeshSkin* pMesh; // the skin, owned
    bool bInward = false;
    bool bEased = false;
    float radius;
    double innerStartFraction;
    double rate;
};
