// Smoke explosions, vent bursts and bubble bursts.
#include "game/effects/SmokeEffects.h"

#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/effects/BurstEffects.h"
#include "engine/media/effects/Particle.h"
#include "game/effects/AirBubble.h"

#include <cmath>

// Scatters short-lived pieces in a fan around a point. The burst constructors create all their
// pieces at once, drawing distance and angle for each from drawFanPiece, and have no tick of their
// own. Smoke explosions spread the pieces over three layers, which may belong to other groups.
// Vent particles carry their own motion, worked out in their tick from their age and a rate, where
// 1 / rate is the life in seconds.
SmokeExplosionEffect::SmokeExplosionEffect(int count, const V3& position, float minDistance, float maxDistance,
                                           float centreAngle, float spread, float minSize, float maxSize,
                                           UColor colour1, UColor colour2, UColor colour3, EffectGroup* target1,
                                           EffectGroup* target2, EffectGroup* target3, double minRate, double maxRate)
{
    Texture* smoke = findEffectSkinSet(u"smoke");
    Texture* explosion = findEffectSkinSet(u"explosion");
    EffectGroup* to1 = targetLayer(1, target1);
    EffectGroup* to2 = targetLayer(2, target2);
    EffectGroup* to3 = targetLayer(3, target3);
    bool bFirstLayer = effectDetailLevel() > 0;
    for (int i = 0; i < count; ++i) {
        // One draw of direction, rate and size serves all three layers, so the smoke and fire of
        // one item fly out together.
        FanDraw fan = drawFanPiece(centreAngle, spread, minDistance, maxDistance);
        double rate = minRate + (maxRate - minRate) * static_cast<double>(gameRandom.getF());
        float size = minSize + (maxSize - minSize) * gameRandom.getF();
        if (bFirstLayer && colour1 != 0) {
            // Between 1 and 1.5 times the item's size, so 20 becomes 20 to 30, and run at a rate a
            // quarter higher than the other two layers.
            float wide = size * (1.0f + 0.5f * gameRandom.getF());
            to1->addChild(new Particle(position, wide, colour1, smoke, rate * 1.25, fan.distance, fan.angle));
        }
        if (colour2 != 0) to2->addChild(new Particle(position, size, colour2, smoke, rate, fan.distance, fan.angle));
        if (colour3 != 0)
            to3->addChild(new Particle(position, size, colour3, explosion, rate, fan.distance, fan.angle));
    }
}

VentParticle::VentParticle(const V3& position_, float distance, float angle, UColor colour, double rate_)
    : start(position_),
      end(position_.x + distance * std::cos(angle), position_.y + distance * std::sin(angle), position_.z), rate(rate_)
{
    bSkipVisibility = true;
    // A random start keeps the particles of one burst from swirling in step.
    swirlPhase = gameRandom.getF() * TWO_PI_FLOAT;
    color = colour;
    setPlacement(findEffectSkin(u"particleVent:0"), &start, nullptr, nullptr, nullptr, nullptr);
}

void VentParticle::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    // Share of the life that has passed: at a rate of 2 it reaches 1 after half a second. The rate
    // must be above 0, or the particle never ends.
    double f = timeInState * rate;
    if (f > 1.0) {
        bDead = true;
        return;
    }
    // Adds 4 radians over a whole life whatever the rate, a little under two thirds of a turn.
    swirlPhase = static_cast<float>(static_cast<double>(swirlPhase) + 4.0 * rate * dt);
    float ff = static_cast<float>(f);
    V3 p = easeInterpolate(start, end, ff, INTERPOLATE_DECELERATE);
    // The swirl's radius grows with age, 10 units at half the life and 20 at the end, so the
    // particle leaves its start without a jump.
    position = V3(p.x + 20.0f * ff * std::cos(swirlPhase), p.y + 20.0f * ff * std::sin(swirlPhase), p.z);
    // Shrinks slowly at first: three quarters of the size are left at half the life, and nothing
    // at the end.
    float s = 1.0f - ff * ff;
    scale = V3(s, s, 1.0f);
    updateXform();
}

VentBurstEffect::VentBurstEffect(int count, const V3& position, float minDistance, float maxDistance, float centreAngle,
                                 float spread, UColor colour, double rate)
{
    for (int i = 0; i < count; ++i) {
        FanDraw fan = drawFanPiece(centreAngle, spread, minDistance, maxDistance);
        // All particles share one rate, so the burst ends as a whole.
        addChild(new VentParticle(position, fan.distance, fan.angle, colour, rate));
    }
}

BubbleBurstEffect::BubbleBurstEffect(int count, const V3& position, float minDistance, float maxDistance,
                                     float centreAngle, float spread, float minSize, float maxSize, UColor colour,
                                     double minRate, double maxRate)
{
    for (int i = 0; i < count; ++i) {
        FanDraw fan = drawFanPiece(centreAngle, spread, minDistance, maxDistance);
        float size = minSize + (maxSize - minSize) * gameRandom.getF();
        double rate = minRate + (maxRate - minRate) * static_cast<double>(gameRandom.getF());
        // A rate of 0 or less gives one second instead of a division by zero. Rates from 0.5 to 2
        // give lives from 2 seconds down to 0.5.
        double lifetime = rate > 0.0 ? 1.0 / rate : 1.0;
        addChild(new AirBubble(position, size, colour, lifetime, fan.distance, fan.angle));
    }
}
