// Crystal shards and explosion fragments.
#include "game/effects/BurstShards.h"

#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/images/Texture.h"

#include <algorithm>
#include <cmath>

// Throws short-lived sprites from a point: the two group constructors draw the random values and
// add the children, which then move and end themselves in their own ticks. A shard adds gravity
// and velocity up from tick to tick, so its path depends on the step size. A fragment is worked
// out from its age alone, between two fixed points. Setting bDead is how either one reports that
// it has finished.
CrystalShard::CrystalShard(Skin* skin, const V3& start, float speed, float size_, UColor colour, double timeScale_,
                           double preAdvance, float angle)
    : velocity(speed * std::cos(angle), speed * std::sin(angle), 0.0f), size(size_), timeScale(timeScale_)
{
    spin = TWO_PI_FLOAT * gameRandom.getF() - PI_FLOAT;
    // Moves the start along a straight line by this much time; neither gravity nor timeScale acts
    // on that stretch.
    float a = static_cast<float>(preAdvance);
    V3 p(start.x + velocity.x * a, start.y + velocity.y * a, start.z);
    V3 s(size, size, 1.0f);
    color = colour;
    setPlacement(skin, &p, nullptr, &s, nullptr, nullptr);
}

void CrystalShard::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    // Gravity and movement both use the scaled step, so a timeScale of 0.5 plays the same arc at
    // half speed. The spin below uses the plain dt.
    float k = static_cast<float>(timeScale * dt);
    velocity.y -= 256.0f * k;
    position = V3(position.x + velocity.x * k, position.y + velocity.y * k, position.z);
    float s = size;
    if (bShrinks) {
        // The clamp lets o reach exactly 1, which makes the size exactly 0 for the test at the
        // end. Halfway through, o is 0.5 and the shard still has 75 percent of its size.
        float o = std::clamp(static_cast<float>(timeInState * timeScale), 0.0f, 1.0f);
        s *= 1.0f - o * o;
    }
    rotation.z = static_cast<float>(static_cast<double>(rotation.z) + static_cast<double>(spin) * dt);
    scale = V3(s, s, 1.0f);
    updateXform();
    if (!bVisible || s == 0.0f) bDead = true;
}

CrystalDebrisEffect::CrystalDebrisEffect(int count, float x, float y, float depth, float spread, float speedAtOne,
                                         float speedAtZero, float sizeAtZero, float sizeAtOne, UColor colour,
                                         double timeScale, double preAdvance, float centreAngle)
{
    Skin* skin = findEffectSkin(u"debrisCrystal:0");
    V3 position(x, y, depth);
    for (int i = 0; i < count; ++i) {
        float r1 = gameRandom.getF();
        float r2 = gameRandom.getF();
        // Spread is the full width of the fan: half of it lies on either side of centreAngle.
        float angle = centreAngle + spread * (r2 - 0.5f);
        float speed = speedAtZero + (speedAtOne - speedAtZero) * r1;
        float size = sizeAtZero + (sizeAtOne - sizeAtZero) * r1;
        addChild(new CrystalShard(skin, position, speed, size, colour, timeScale, preAdvance, angle));
    }
}

ExplosionFragment::ExplosionFragment(Texture* frames_, const V3& position_, float distance, float angle, double rate_,
                                     float size_)
    : frames(frames_), from(position_),
      to(position_.x + distance * std::cos(angle), position_.y + distance * std::sin(angle), position_.z), rate(rate_),
      size(size_)
{
    bSkipVisibility = true;
    V3 r(0.0f, 0.0f, angle);
    V3 s(6.0f * size, size, 1.0f);
    color = colourAt(0.0f);
    setPlacement(frames && !frames->skins.empty() ? frames->skins[0] : nullptr, &from, &r, &s, nullptr, nullptr);
}

// Expects f from 0 to 1, which tick ensures by ending the fragment above 1. At 0.125 green is 127
// with full red; at 0.625 red is 159 and grey 32. Both branches give pure red at 0.25.
UColor ExplosionFragment::colourAt(float f)
{
    if (f < 0.25f) {
        float g = 4.0f * f;
        return 0xFFFF0000u | (static_cast<UColor>(255.0f - 255.0f * g) << 8);
    }
    float l = (f - 0.25f) / 0.75f;
    UColor red = static_cast<UColor>(255.0f - 191.0f * l);
    UColor grey = static_cast<UColor>(64.0f * l);
    return 0xFF000000u | (red << 16) | (grey << 8) | grey;
}

void ExplosionFragment::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    // The rate is the inverse of the lifetime: at 2 the fragment lasts half a second.
    float f = static_cast<float>(rate * timeInState);
    if (f > 1.0f) {
        bDead = true;
        return;
    }
    color = colourAt(f);
    if (frames && !frames->skins.empty()) {
        int last = static_cast<int>(frames->skins.size()) - 1;
        pSkin = frames->skins[static_cast<size_t>(std::clamp(static_cast<int>(static_cast<float>(last) * f), 0, last))];
    }
    position = easeInterpolate(from, to, f, INTERPOLATE_DECELERATE);
    // The length along the flight falls from 6 times the size to 3.5 times at half life and 1 at
    // the end, while the height stays the same.
    scale = V3((6.0f - 5.0f * f) * size, size, 1.0f);
    updateXform();
}

ExplosionSpriteEffect::ExplosionSpriteEffect(float x, float y, float depth, float minDistance, float maxDistance,
                                             float centreAngle, float spread, float minSize, float maxSize,
                                             double minRate, double maxRate)
{
    // Four separate draws, so unlike the shards' their speed and size are independent. Reordering
    // them changes the result for the same generator state.
    float angle = centreAngle + spread / 2.0f * (2.0f * gameRandom.getF() - 1.0f);
    float distance = minDistance + (maxDistance - minDistance) * gameRandom.getF();
    double rate = minRate + (maxRate - minRate) * static_cast<double>(gameRandom.getF());
    float size = minSize + (maxSize - minSize) * gameRandom.getF();
    addChild(new ExplosionFragment(findEffectSkinSet(u"explosion"), V3(x, y, depth), distance, angle, rate, size));
}
