// Cave plant fronds.
#include "game/effects/CavePlantFrond.h"

#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/effects/EffectGroup.h"

#include <algorithm>
#include <cmath>

// Gives the frond a random loop whose position tick computes directly from the global time, then
// places it through the plant's matrix, so no movement is accumulated and fronds differ only by
// their draws.
CavePlantFrond::CavePlantFrond(Renderable* plant_, UColor colour) : plant(plant_)
{
    bSkipVisibility = true;
    radius = 10.0f + 35.0f * gameRandom.getF();
    phase = gameRandom.getF();
    timeOffset = gameRandom.getF();
    timeRate = (0.5 * static_cast<double>(gameRandom.getF()) + 0.5) * 0.25;
    pSkin = findEffectSkin(u"cavePlant:5");
    float s = 0.7f + 0.3f * gameRandom.getF();
    scale = V3(s, s, 1.0f);
    rotation.z = TWO_PI_FLOAT * gameRandom.getF();
    color = colour;
    updateXform();
}

void CavePlantFrond::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    double u = timeRate * time + timeOffset;
    // Three sideways swings go with two vertical ones; phase shifts only the sideways part.
    float x = static_cast<float>(radius * std::cos((phase + u) * 6.0 * M_PI));
    // Flattens the loop on the left: at x = -25, e is 0.5 and the height factor 0.4375.
    float e = std::clamp((x + 50.0f) / 50.0f, 0.0f, 1.0f);
    float y = static_cast<float>(radius * std::sin(u * 4.0 * M_PI)) * (0.25f + 0.75f * e * e);
    position = V3(x, y, 0.0f);
    if (plant) postMatrix = plant->xform;
    updateXform();
}
