// Drifting, fading text pop-ups.
#include "engine/media/fonts/FloatingText.h"

FloatingText::FloatingText(FontQuad* font, const V3& position_, const UString& text_, UColor colour,
                           const V3& velocity_, double lifetime_)
    : TextLabel(position_, text_, font, colour), velocity(velocity_)
{
    lifetime = lifetime_;
    bShadow = false;
    fadeOutTime = FADE_OUT_TIME;
    flags = ALIGN_FLAGS;
}

void FloatingText::tick(double time, double dt)
{
    TextLabel::tick(time, dt);
    // The step is taken in single precision, the precision the position is kept in.
    const float step = static_cast<float>(dt);
    position.x += velocity.x * step;
    position.y += velocity.y * step;
    position.z += velocity.z * step;
    updateXform();
}
