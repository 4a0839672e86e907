// The flickering flare.
#include "engine/media/effects/FlareFlash.h"

#include "engine/core/text/GameRandom.h"
#include "engine/media/effects/EffectGroup.h"
#include "engine/media/images/Texture.h"

#include <algorithm>

// Shows a flare at full size and then lets each tick age it, pick a new flickering scale and test
// for its end. The age adds up from dt, so a changed rate affects only the time still to come, and
// the rate must be positive for the flare to end.
FlareFlash::FlareFlash(Skin* skin, const V3& position_, UColor colour, float size_, double rate_)
    : size(size_), rate(rate_)
{
    color = colour;
    V3 s(size, size, 1.0f);
    setPlacement(skin, &position_, nullptr, &s, nullptr, nullptr);
}

FlareFlash* FlareFlash::createBySize(const V3& position, UColor colour, float size, double rate)
{
    Skin* skin;
    if (size <= 2.0f) {
        Texture* small = findEffectSkinSet(u"flareSmall");
        // An empty skin set gives a flare without a skin.
        skin = small->skins.empty() ? nullptr : small->skins[0];
    } else {
        skin = findEffectSkin(u"flareBig:0");
        size *= 0.5f;
    }
    return new FlareFlash(skin, position, colour, size, rate);
}

void FlareFlash::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    age = static_cast<float>(static_cast<double>(age) + rate * dt);
    float a = std::clamp(age, 0.0f, 1.0f);
    float r = gameRandom.getF();
    // The flicker factor is 0.75 + 0.5 × r: size 2 at age 0.5 with r = 0.5 gives scale 1.
    setScaleXY(size * (1.0f - a) * (0.75f + 0.5f * r));
    if (age > 1.0f) bDead = true;
}
