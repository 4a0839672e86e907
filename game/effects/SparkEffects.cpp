// Streak sparks, trail sparks and their spawners.
#include "game/effects/SparkEffects.h"

#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/images/Skin.h"
#include "game/effects/DebrisEffect.h"
#include "game/effects/SmokeEffects.h"

#include <algorithm>
#include <cmath>

// Makes two kinds of spark, whose spawners do the random draws in their constructors. A streak is
// one quad that steers and stretches itself; a trail spark has no picture of its own and drops
// smoke puffs, coloured by lerpColour, into three layers shared by the whole effect. Both measure
// life as timeInState times rate and end past 1, and both scale motion by rate too, so a higher
// rate plays the same path faster.
UColor lerpColour(UColor a, UColor b, float f)
{
    UColor out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float ca = static_cast<float>((a >> shift) & 0xFFu), cb = static_cast<float>((b >> shift) & 0xFFu);
        // Clamped so that an f outside 0 to 1 cannot spill into the next channel. From 0 to 255 at
        // 0.5 gives 127.
        float c = std::clamp(ca + (cb - ca) * f, 0.0f, 255.0f);
        out |= static_cast<UColor>(c) << shift;
    }
    return out;
}

// turnRate bends both sides downward: a spark launched right (angle 0) turns at -1, one launched
// left at +1, and one launched straight up hardly turns.
StreakSpark::StreakSpark(Skin* skin, const V3& position_, float speed_, float thickness_, double rate_, float angle)
    : rate(rate_), thickness(thickness_), speed(speed_), turnRate(-std::cos(angle)),
      streakLength(std::min(speed_ / 2.0f, 50.0f))
{
    bSkipVisibility = true;
    V3 r(0.0f, 0.0f, angle);
    V3 s(0.0f, thickness, 1.0f);
    setPlacement(skin, &position_, &r, &s, nullptr, nullptr);
}

void StreakSpark::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    double age = timeInState * rate;
    if (age > 1.0) {
        bDead = true;
        return;
    }
    double heading = static_cast<double>(rotation.z) + static_cast<double>(turnRate) * rate * dt;
    // A spark covers about speed units in its life whatever the rate: speed 100 at rate 2 means
    // 200 units a second for half a second.
    double step = rate * dt * static_cast<double>(speed);
    position.x = static_cast<float>(static_cast<double>(position.x) + step * std::cos(heading));
    position.y = static_cast<float>(static_cast<double>(position.y) + step * std::sin(heading));
    rotation.z = static_cast<float>(heading);
    float skinWidth = pSkin && pSkin->width != 0.0f ? pSkin->width : 1.0f;
    // The length is zero at birth and death and full at mid-life. Dividing by the skin's width
    // turns units into a scale: 50 units on a skin 25 wide gives 2.
    scale.x = static_cast<float>(std::sin(M_PI * age)) * streakLength / skinWidth;
    scale.y = thickness;
    scale.z = 1.0f;
    updateXform();
}

SparkStreakEffect::SparkStreakEffect(Skin* skin, int count, const V3& position, float centreAngle, float spread,
                                     float minSpeed, float maxSpeed, float minThickness, float maxThickness,
                                     double rate)
{
    for (int i = 0; i < count; ++i) {
        float angle = centreAngle + spread * (gameRandom.getF() - 0.5f);
        // Moves angles on either side of three half PI away by an eighth of PI, leaving a gap
        // around straight down. The test expects angles counted from 0 up, so down must not be
        // given as minus half PI.
        if (spread < TWO_PI_FLOAT) {
            if (angle > THREE_HALF_PI_FLOAT)
                angle += PI_FLOAT / 8.0f;
            else if (angle > PI_FLOAT)
                angle -= PI_FLOAT / 8.0f;
        }
        float r = gameRandom.getF();
        // Squaring favours slow, thin sparks. The same t lowers the rate, so the fastest live up
        // to twice as long.
        float t = r * r;
        addChild(new StreakSpark(skin, position, minSpeed + (maxSpeed - minSpeed) * t,
                                 minThickness + (maxThickness - minThickness) * t, rate * (1.0 - t / 2.0), angle));
    }
}

TrailSpark::TrailSpark(EffectGroup* const layers_[3], const V3& start, float speed, float size_, float angle,
                       double rate_, const UColor colours_[6], double preAdvance)
    : velocity(speed * std::cos(angle), speed * std::sin(angle), 0.0f), rate(rate_), size(size_)
{
    // The elements are copied because the spawner's arrays are locals of its constructor. The
    // groups themselves are only pointed at and must outlive the spark.
    for (int i = 0; i < 3; ++i)
        layers[i] = layers_[i];
    for (int i = 0; i < 6; ++i)
        colours[i] = colours_[i];
    // Starts the spark further along a straight line, without any fall: 0.1 at speed 200 is 20
    // units out.
    float a = static_cast<float>(preAdvance);
    position = V3(start.x + velocity.x * a, start.y + velocity.y * a, start.z);
    previousPosition = position;
}

void TrailSpark::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    double f = timeInState * rate;
    if (f > 1.0) {
        if (!hasLiveChild(this)) bDead = true;
        return;
    }
    previousPosition = position;
    // The fall adds up to 256 over a whole life at any rate, so a spark rising at 128 peaks
    // halfway through.
    velocity.y = static_cast<float>(static_cast<double>(velocity.y) - 256.0 * rate * dt);
    float step = static_cast<float>(rate * dt);
    position = V3(position.x + velocity.x * step, position.y + velocity.y * step, position.z);
    float heading = std::atan2(position.y - previousPosition.y, position.x - previousPosition.x);
    puffAccumulator += dt;
    if (puffAccumulator < puffInterval) return;
    // Reset rather than reduced, so a tick leaves at most one puff and the gap rounds up to whole
    // ticks: at 60 a second, 5 ticks or 0.083 s.
    puffAccumulator = 0.0;
    float ff = static_cast<float>(f);
    UColor c1 = lerpColour(colours[0], colours[1], ff);
    UColor c2 = lerpColour(colours[2], colours[3], ff);
    UColor c3 = lerpColour(colours[4], colours[5], ff);
    // Shrinks from 4 to 2 times the size, slowly at first: size 3 gives 12, then 10.5 at
    // half-life.
    float puffSize = (4.0f - 2.0f * ff * ff) * size;
    addChild(new SmokeExplosionEffect(1, position, 50.0f, 50.0f, heading + PI_FLOAT, PI_FLOAT / 4.0f, puffSize,
                                      puffSize, c1, c2, c3, layers[0], layers[1], layers[2], rate, rate));
}

SparkTrailEffect::SparkTrailEffect(Texture* frames, int count, const V3& position, float centreAngle, float spread,
                                   float minSpeed, float maxSpeed, float minSize, float maxSize, UColor start1,
                                   UColor end1, UColor start2, UColor end2, UColor start3, UColor end3, double rate,
                                   double preAdvance)
{
    EffectGroup* const targets[3] = {layer1, layer2, layer3};
    const UColor colours[6] = {start1, end1, start2, end2, start3, end3};
    for (int i = 0; i < count; ++i) {
        float r = gameRandom.getF();
        // Lies between 0.25 and 1 and leans towards 1, so minSpeed and minSize are never reached.
        // Faster sparks are larger and burn out sooner: at rate 2, l = 1 lasts 0.5 s and l = 0.25
        // about 1.14 s.
        float l = 1.0f - 0.75f * r * r;
        float angle = centreAngle + spread * (gameRandom.getF() - 0.5f);
        float speed = minSpeed + (maxSpeed - minSpeed) * l;
        float size = minSize + (maxSize - minSize) * l;
        double sparkRate = rate / 4.0 + (rate - rate / 4.0) * static_cast<double>(l);
        addChild(new TrailSpark(targets, position, speed, size, angle, sparkRate, colours, preAdvance));
        // Takes the same speed, angle, rate and head start as the spark, to keep the two together.
        if (frames) addChild(new DebrisPiece(frames, position, speed, size, true, sparkRate, preAdvance, angle));
    }
}
