// The stock effects' pieces.
#include "engine/media/effects/Particle.h"

#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/effects/EffectGroup.h"
#include "engine/media/images/Skin.h"
#include "engine/media/images/Texture.h"

#include <algorithm>
#include <cmath>

namespace
{

// Moves and ages the pieces of the stock effects. Each tick first lets ZeqBase advance the state
// time, then derives position, scale or frame from it, and sets bDead at the end so that the
// holder can notice. Particle, SparkParticle and GlintParticle take their progress from rate and
// state time, while FadingSprite adds up its own age so that the delay does not count.
V3 pointAlong(const V3& from, float angle, float distance)
{
    return V3(from.x + std::cos(angle) * distance, from.y + std::sin(angle) * distance, from.z);
}

float normalisedAge(double rate, double timeInState)
{
    return static_cast<float>(rate * timeInState);
}

} // namespace

Particle::Particle(const V3& position_, float scale_, UColor colour, Texture* skinSet, double rate_, float distance,
                   float angle)
    : pSkinSet(skinSet), startPos(position_), endPos(pointAlong(position_, angle, distance)), rate(rate_)
{
    color = colour;
    bSkipVisibility = true;
    rotation = V3(0.0f, 0.0f, gameRandom.getF() * TWO_PI_FLOAT);
    position = position_;
    setScaleXY(scale_);
}

void Particle::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    float p = normalisedAge(rate, timeInState);
    if (p > 1.0f) {
        bDead = true;
        return;
    }
    position = easeInterpolate(startPos, endPos, p, INTERPOLATE_DECELERATE);
    // A skin set without skins leaves the particle without a skin: nothing is drawn.
    if (pSkinSet && !pSkinSet->skins.empty()) {
        int last = static_cast<int>(pSkinSet->skins.size()) - 1;
        // With five skins p = 0.5 gives frame 2; rounding down leaves the last frame for p = 1.
        int frame = std::clamp(static_cast<int>(p * static_cast<float>(last)), 0, last);
        pSkin = pSkinSet->skins[frame];
    }
    updateXform();
}

SparkParticle::SparkParticle(Skin* skin, const V3& position_, float angle_, UColor colour, double rate_,
                             float distance_)
    : origin(position_), angle(angle_), distance(distance_), rate(rate_),
      direction(std::cos(angle_), std::sin(angle_), 0.0f)
{
    bSkipVisibility = true;
    pSkin = skin;
    position = position_;
    rotation = V3(0.0f, 0.0f, angle);
    color = colour;
    // Zero scale hides the streak until the first tick has worked out its length.
    setScaleXY(0.0f);
}

void SparkParticle::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    float p = normalisedAge(rate, timeInState);
    float a = std::clamp(p, 0.0f, 1.0f);
    float head = distance * (1.0f - (1.0f - a) * (1.0f - a));
    double b = std::clamp(static_cast<double>(p) - 0.25, 0.0, 1.0);
    // The streak is longest at p = 0.25, where the head is at 0.4375 × distance and the tail still
    // at 0. At p = 0.75 both are at 0.9375 × distance, and from there the tail overtakes.
    float tail = static_cast<float>(1.25 * static_cast<double>(distance) * (1.0 - (1.0 - b) * (1.0 - b)));
    position = V3(origin.x + direction.x * head, origin.y + direction.y * head, origin.z + direction.z * head);
    float skinWidth = pSkin ? pSkin->width : 0.0f;
    // Dividing by the skin's width makes the drawn streak as long as the gap from tail to head; a
    // missing skin or one without width would divide by 0.
    scale.x = skinWidth != 0.0f ? (head - tail) / skinWidth : 0.0f;
    scale.y = std::max(scale.x * 0.5f, 0.25f);
    scale.z = 1.0f;
    updateXform();
    // The comparison is strict because head and tail are both 0 at p = 0, where the spark must
    // stay alive.
    if (tail > head) bDead = true;
}

GlintParticle::GlintParticle(const V3& position_, UColor colour, double rate_, float distance, float angle)
    : startPos(position_), endPos(pointAlong(position_, angle, distance)), rate(rate_),
      spin(static_cast<float>(static_cast<double>(gameRandom.getF()) * static_cast<double>(TWO_PI_FLOAT)))
{
    color = colour;
    bSkipVisibility = true;
    position = position_;
    setSkin(findEffectSkin(u"glint:0"));
}

void GlintParticle::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    float p = normalisedAge(rate, timeInState);
    if (p > 1.0f) {
        bDead = true;
        return;
    }
    float s = 1.5f - 1.5f * p * p;
    // Multiplying by the rate gives about 4 radians over the whole life, however long it lasts.
    spin = static_cast<float>(static_cast<double>(spin) + 4.0 * rate * dt);
    position = easeInterpolate(startPos, endPos, p, INTERPOLATE_DECELERATE);
    rotation = V3(0.0f, 0.0f, spin);
    scale = V3(s, s, 1.0f);
    updateXform();
}

void FadingSprite::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    if (delay > 0.0) {
        delay -= dt;
        // The tick that uses up the delay goes on and ages the sprite by its whole dt.
        if (delay > 0.0) return;
    }
    // Tested before ageing, so the tick that reaches the lifetime still sets a last alpha and the
    // next one removes the sprite.
    if (age >= lifetime) {
        bDead = true;
        return;
    }
    age += dt;
    double f;
    // The fade-in wins where the two fades overlap, and the tests against 0 keep an unused fade
    // from dividing by 0.
    if (fadeIn > 0.0 && age < fadeIn) {
        f = age / fadeIn;
    } else if (fadeOut > 0.0 && age > lifetime - fadeOut) {
        f = (lifetime - age) / fadeOut;
    } else {
        color = (color & 0x00FFFFFFu) | 0xFF000000u;
        return;
    }
    f = std::clamp(f, 0.0, 1.0);
    // Only the alpha byte is replaced. With lifetime 2 and fadeOut 0.5, age 1.75 gives f = 0.5 and
    // alpha 127.
    color = (color & 0x00FFFFFFu) | (static_cast<uint32_t>(255.0 * f) << 24);
}

void FadingSprite::render()
{
    if (delay <= 0.0) Renderable::render();
}
