// The bubbles' wobble and scale.
#include "game/enemies/bubbles/BubbleWobble.h"

#include "engine/core/system/Log.h"
#include "engine/media/images/Skin.h"

#include <cmath>

namespace bubble
{

// For w from 0 to 1 the result stays between 0.9 and 1.1, so dividing by it never meets zero.
float squash(float w)
{
    return 1.0f + 0.1f * w * std::sin(32.0f * w);
}

// Resetting all four fields lets a hit during an earlier wobble start over from full strength.
void startWobble(InterpolatedValue& wobble)
{
    wobble.value = 1.0f;
    wobble.from = 1.0f;
    wobble.to = 1.0f;
    wobble.progress = 0.0f;
    // A rate of 0 keeps the wobble's own.
    wobble.moveTo(0.0f, 0.0f);
}

float scaleFromSkin(float numerator, const Skin* skin, bool byHeight, const char16_t* who)
{
    const float size = skin ? (byHeight ? skin->height : skin->width) : 0.0f;
    if (size > 0.0f) return numerator / size;
    ZEQ_LOG(u"The %s's skin has no size; it is drawn at scale 1.", who);
    return 1.0f;
}

} // namespace bubble
