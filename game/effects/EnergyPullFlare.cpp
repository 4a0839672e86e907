// The energy-pull flare and its streaks.
#include "game/effects/EnergyPullFlare.h"

#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/effects/EffectGroup.h"
#include "engine/media/images/Skin.h"
#include "engine/media/images/Texture.h"

#include <algorithm>
#include <cmath>

namespace
{
Skin* frameOf(Texture* frames, size_t index)
{
    // Missing frames or a set that is too short give a null skin rather than a read past the end.
    return frames && index < frames->skins.size() ? frames->skins[index] : nullptr;
}
} // namespace

PullStreak::PullStreak(Texture* frames, const V3& centre_, float distance_, float angle_, UColor streakColour,
                       UColor headColour)
    : centre(centre_), distance(distance_), angle(angle_)
{
    bSkipVisibility = true;
    head.bSkipVisibility = true;
    color = streakColour;
    head.color = headColour;
    // The half turn points the streak from its starting place back toward the centre.
    V3 r(0.0f, 0.0f, angle + PI_FLOAT);
    V3 p(centre.x + distance * std::cos(angle), centre.y + distance * std::sin(angle), centre.z);
    V3 s(0.0f, 0.0f, 1.0f);
    setPlacement(frameOf(frames, 0), &p, &r, &s, nullptr, nullptr);
    head.setPlacement(frameOf(frames, 1), &p, &r, &s, nullptr, nullptr);
}

void PullStreak::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    // Here m is the front's distance from the centre and k the back's. From distance 100, at 0.125
    // s m = 75 and k = 100; at 0.25 s the front has arrived; at 0.375 s k = 75; at 0.5 s both are
    // 0.
    float e = std::clamp(static_cast<float>(4.0 * timeInState), 0.0f, 1.0f);
    float e2 = std::clamp(static_cast<float>(4.0 * timeInState - 1.0), 0.0f, 1.0f);
    float m = distance * (1.0f - e * e);
    float k = distance * (1.0f - e2 * e2);
    position = V3(centre.x + m * std::cos(angle), centre.y + m * std::sin(angle), centre.z);
    float skinWidth = pSkin && pSkin->width != 0.0f ? pSkin->width : 1.0f;
    // Dividing by the skin's width makes the drawn length equal the gap k − m; the cross scale is
    // half as large. A null skin or zero width divides by 1 instead.
    scale = V3((k - m) / skinWidth, (k - m) / skinWidth / 2.0f, 1.0f);
    updateXform();
    // The head is a member that is never ticked, so it takes over the streak's transform here each
    // time.
    head.position = position;
    head.rotation = rotation;
    head.scale = scale;
    head.updateXform();
    if (k <= 0.0f) bDead = true;
}

void PullStreak::render()
{
    Renderable::render();
    head.render();
}

EnergyPullFlare::EnergyPullFlare(const V3& position_, UColor streakColour_, UColor flareColour_, double streakGrowth_,
                                 double fadeRate_, double duration_, float size_)
    : centre(position_), size(size_), duration(duration_), streakGrowth(streakGrowth_), fadeRate(fadeRate_),
      streakColour(streakColour_), flareColour(flareColour_), frames(findEffectSkinSet(u"energyPull5"))
{
    bSkipVisibility = true;
    backFlare.bSkipVisibility = true;
    Skin* flare = findEffectSkin(u"flareBig:0");
    // Both flares are forced opaque whatever alpha the colours carry; the streaks keep theirs.
    color = flareColour | 0xFF000000u;
    backFlare.color = streakColour | 0xFF000000u;
    V3 s(0.0f, 0.0f, 1.0f);
    setPlacement(flare, &centre, nullptr, &s, nullptr, nullptr);
    backFlare.setPlacement(flare, &centre, nullptr, &s, nullptr, nullptr);
}

int EnergyPullFlare::streakCount() const
{
    int n = 0;
    // Streaks already marked dead but still linked are not counted, so a finished one frees its
    // place at once.
    for (const BasicLink* c = firstChild; c; c = c->next)
        n += !c->bDead;
    return n;
}

void EnergyPullFlare::tick(double time, double dt)
{
    // The base tick comes further down, so dt is added by hand to get the age at the end of this
    // step.
    double age = timeInState + dt;
    double grown = streakGrowth * age + 1.0;
    // The allowance grows with the square: streakGrowth 2 allows 1 streak at age 0, 4 at 0.5 s and
    // 9 at 1 s. The cap is applied before the cast, so an endless flare cannot overflow the int.
    int allowed = static_cast<int>(std::min(static_cast<double>(MAX_STREAKS), std::floor(grown * grown)));
    double g;
    if (duration < 0.0 || age < duration) {
        // At most one streak is added per tick, so the number may lag behind the allowance at low
        // frame rates.
        if (streakCount() < allowed) {
            float a = TWO_PI_FLOAT * gameRandom.getF();
            float d = (75.0f + 75.0f * gameRandom.getF()) * size;
            addChildFront(new PullStreak(frames, centre, d, a, streakColour, flareColour));
        }
        g = std::min(1.0, fadeRate * age);
    } else {
        // No streaks start from here on. With duration 2 and fadeRate 4 the flares reach zero size
        // at 2.25 s, but the effect stays until the last streak is dead.
        double h = std::min(1.0, (age - duration) * fadeRate);
        g = 1.0 - h;
        if (h >= 1.0 && streakCount() == 0) bDead = true;
    }
    ZeqBase::tick(time, dt);
    // A new random angle every tick, not a steady turn, makes the two flares flicker
    // independently.
    rotation.z = gameRandom.getF() * TWO_PI_FLOAT;
    backFlare.rotation.z = gameRandom.getF() * TWO_PI_FLOAT;
    float gs = static_cast<float>(g);
    scale = V3(size * 0.75f * gs, size * 0.75f * gs, 1.0f);
    backFlare.scale = V3(size * gs, size * gs, 1.0f);
    updateXform();
    backFlare.updateXform();
}

void EnergyPullFlare::render()
{
    backFlare.render();
    ZeqBase::render();
    Renderable::render();
}
