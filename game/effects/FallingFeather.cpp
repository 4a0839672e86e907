// Falling feathers.
#include "game/effects/FallingFeather.h"

#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/effects/EffectGroup.h"
#include "engine/media/images/Texture.h"
#include "game/effects/DebrisEffect.h"

#include <algorithm>
#include <cmath>

FallingFeather::FallingFeather(int32_t kind, const V3& position_, float speed, float angle)
    : start(position_), end(position_.x + speed * std::cos(angle), position_.y + speed * std::sin(angle), position_.z),
      frames(findEffectSkinSet(u"feather"))
{
    bSkipVisibility = true;
    // A life of 1 to 3 s, never shorter than the one-second flight outward.
    lifetime = 1.0 + 2.0 * static_cast<double>(gameRandom.getF());
    wobbleFreq = 2.0 + 2.0 * static_cast<double>(gameRandom.getF());
    wobblePhase = static_cast<double>(TWO_PI_FLOAT) * static_cast<double>(gameRandom.getF());
    size = 1.0f + 0.4f * gameRandom.getF();
    flutterSpeed = 0.5f + 2.5f * gameRandom.getF();
    // A negative speed plays the flutter frames backwards.
    flutterSpeed *= randomSign();
    animPhase = gameRandom.getF();
    if (kind == 0) {
        size *= 2.0f;
        lifetime *= 2.0;
    } else if (kind == 6) {
        color = 0xFFFFDB6Au;
        size *= 0.5f;
    }
    V3 s(size, size, 1.0f);
    setPlacement(frames->skins.empty() ? nullptr : frames->skins[0], &start, nullptr, &s, nullptr, nullptr);
}

void FallingFeather::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    double age = timeInState;
    if (age > lifetime) {
        bDead = true;
        return;
    }
    V3 q = easeInterpolate(start, end, static_cast<float>(std::clamp(age, 0.0, 1.0)), INTERPOLATE_DECELERATE);
    double f = std::clamp(age / lifetime, 0.0, 1.0);
    // The sway widens with age, from 0 to 16 units either side at the end of life; halfway through
    // it is 8.
    double w = 16.0 * std::cos(wobbleFreq * age + wobblePhase) * f;
    // For a lifetime of 2 s the shrinking runs from 1.7 to 2 s, so at 1.85 s the feather has half
    // its size.
    double g = std::clamp((age - 0.85 * lifetime) / (0.15 * lifetime), 0.0, 1.0);
    // The place is worked out afresh from the age, so errors don't build up over ticks.
    position = V3(q.x + static_cast<float>(w), q.y - static_cast<float>(64.0 * age), q.z);
    float s = static_cast<float>(1.0 - g) * size;
    scale = V3(s, s, 1.0f);
    animPhase = static_cast<float>(static_cast<double>(animPhase) +
                                   static_cast<double>(flutterSpeed) * (1.0 - age / lifetime) * dt);
    // Taking off the floor wraps the phase in both directions: 1.2 becomes 0.2 and −0.1 becomes
    // 0.9, which backward flutter needs.
    animPhase -= std::floor(animPhase);
    if (!frames->skins.empty()) {
        int n = static_cast<int>(frames->skins.size());
        // The clamp covers a phase that rounds up to exactly 1, which would otherwise give index
        // n.
        int frame = std::clamp(static_cast<int>(std::floor(static_cast<float>(n) * animPhase)), 0, n - 1);
        pSkin = frames->skins[static_cast<size_t>(frame)];
    }
    updateXform();
}
