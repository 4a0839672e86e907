// Rising air bubbles.
#include "game/effects/AirBubble.h"

#include "engine/core/text/GameRandom.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/effects/EffectGroup.h"
#include "engine/media/images/Texture.h"

#include <algorithm>
#include <cmath>

// Blows up nothing step by step: the constructor fixes the two ends of the drift, the wobble and
// the image frame, and tick works out position, scale and alpha afresh from the bubble's age. The
// frame never changes after construction. Its alpha starts at 0, so the first tick has to set it.
AirBubble::AirBubble(const V3& position_, float size_, UColor colour, double lifetime_, float distance, float angle)
    : start(position_),
      end(position_.x + distance * std::cos(angle), position_.y + distance * std::sin(angle), position_.z),
      lifetime(lifetime_), size(size_)
{
    bSkipVisibility = true;
    wobbleFreq = 4.0 + 4.0 * static_cast<double>(gameRandom.getF());
    wobblePhase = static_cast<double>(TWO_PI_FLOAT) * static_cast<double>(gameRandom.getF());
    Texture* frames = findEffectSkinSet(u"airBubble");
    int count = static_cast<int>(frames->skins.size());
    // Stops at the last frame even if the size is still large. With three frames, size 4 goes to
    // 2, then 1, and takes frame 2.
    while (size > 1.1f && frame < count - 1) {
        size /= 2.0f;
        ++frame;
    }
    color = colour & 0x00FFFFFFu;
    V3 s(size, size, 1.0f);
    setPlacement(count > 0 ? frames->skins[static_cast<size_t>(frame)] : nullptr, &start, nullptr, &s, nullptr,
                 nullptr);
}

void AirBubble::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    double s = timeInState;
    if (s > lifetime) {
        bDead = true;
        return;
    }
    V3 base = easeInterpolate(start, end, static_cast<float>(std::clamp(s, 0.0, 1.0)), INTERPOLATE_DECELERATE);
    double f = lifetime > 0.0 ? std::clamp(s / lifetime, 0.0, 1.0) : 1.0;
    position = V3(base.x + static_cast<float>(8.0 * std::cos(s * wobbleFreq + wobblePhase) * f),
                  base.y + static_cast<float>(64.0 * s), base.z);
    // Uses the global time, so bubbles pulse in step; multiplying one side and dividing the other
    // keeps the area constant.
    float v = 1.0f + 0.03125f * static_cast<float>(std::cos(time * 8.0 * M_PI));
    scale = V3(size * v, size / v, 1.0f);
    // With a lifetime of 2, fading starts at 1.2 seconds, and at 1.6 the alpha is 102.
    double l = lifetime > 0.0 ? std::clamp((s - 0.6 * lifetime) / (0.4 * lifetime), 0.0, 1.0) : 1.0;
    uint32_t alpha = static_cast<uint32_t>(204.0 - 204.0 * l);
    color = (color & 0x00FFFFFFu) | (alpha << 24);
    updateXform();
}
