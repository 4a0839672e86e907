// The expanding ring.
#include "game/effects/ExpandingRing.h"

#include "engine/media/images/Quad.h"
#include "game/effects/LayeredEffectGroup.h"
#include "game/effects/MeshSkin.h"

#include <algorithm>

ExpandingRing::ExpandingRing(Quad* ringSkin, int tiling, const V3& position_, UColor colour, float radius_,
                             double innerStartFraction_, double rate_)
    : pMesh(new MeshSkin()), radius(radius_), innerStartFraction(innerStartFraction_), rate(rate_)
{
    MeshSkin* grid = pMesh;
    if (effectDetailLevel() > 0)
        grid->init(64, 6);
    else
        grid->init(32, 2);
    grid->setSourceQuad(ringSkin, false, false, false);
    // One repeat per ring skin width, so the mapped length is the width times the number of
    // repeats.
    grid->setTextureTiling(0.0f, 0.0f, static_cast<float>(tiling) * ringSkin->width, -1.0f, false);
    grid->layoutRing(0.0f, 0.0f);
    grid->updateVertexBuffer();
    bOwnsSkin = true;
    color = colour;
    setPlacement(grid, &position_, nullptr, nullptr, nullptr, nullptr);
}

void ExpandingRing::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    double c = rate * timeInState;
    // Leaving before the layout keeps c below 1 from here on; the test precedes the inward flip so
    // both directions end at the same age.
    if (c >= 1.0) {
        bDead = true;
        return;
    }
    if (bInward) c = 1.0 - c;
    // The inner edge's own progress. With innerStartFraction 0.5, c = 0.75 gives 0.5, and below c
    // = 0.5 it is negative and clamps to 0, leaving a full disc. The fraction must stay below 1.
    double g = (c - innerStartFraction) / (1.0 - innerStartFraction);
    auto e = [this](double x) {
        double k = std::clamp(x, 0.0, 1.0);
        return bEased ? 1.0 - (1.0 - k) * (1.0 - k) : k;
    };
    auto outer = static_cast<float>(radius * e(c));
    auto inner = static_cast<float>(radius * e(g));
    if (bInward)
        mesh()->layoutRing(outer, inner);
    else
        mesh()->layoutRing(inner, outer);
    mesh()->updateVertexBuffer();
    double k = std::clamp(c, 0.0, 1.0);
    // The fade starts slowly: c = 0.5 still leaves alpha 191.
    auto alpha = static_cast<UColor>(255.0 - 255.0 * k * k);
    color = (color & 0x00FFFFFFu) | (alpha << 24);
    updateXform();
}
