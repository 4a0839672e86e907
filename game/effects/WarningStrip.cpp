// The warning strips: the striped ring, its caption and its fades.
#include "game/effects/WarningStrip.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/language/Language.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/effects/StripQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/media/images/Quad.h"
#include "game/effects/LayeredEffectGroup.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// Shows a ring and a caption that fade in and out together, then marks itself dead. The
// constructor bends a strip into the ring and adds the caption as a child with the same lifetime
// and half-second fades; without a font it stops early and the ring stands alone. Each tick turns
// the ring and sets its alpha from the elapsed time. The two zone strips supply a colour and a
// text, taken from the language table or, when that has none, from the English fallback.
UString languageText(int32_t id, const char16_t* english)
{
    const UChar* text = zeq && zeq->pLanguage ? zeq->pLanguage->getString(id) : nullptr;
    return text ? UString(text) : UString(english);
}

} // namespace

WarningStrip::WarningStrip(const V3& at, UColor colour, const UString& caption, float radius)
    : radius(radius), repeats(textureRepeats(radius))
{
    auto* ring = new StripQuad(effectDetailLevel() != 0 ? 64 : 32);
    if (auto* frame = dynamic_cast<Quad*>(findOptionalSkin(u"warningStrip:0"))) {
        ring->setupFromSkin(repeats, frame);
        // The band is as wide as the frame is high, half of it on either side of radius.
        ring->bendIntoRing(radius + frame->height / 2.0f, radius - frame->height / 2.0f);
    }
    pSkin = ring;
    bOwnsSkin = true;
    position = at;
    color = colour;
    updateXform();
    FontQuad* font = global ? global->fontSmallOutline : nullptr;
    if (!font) return;
    label = new TextLabel(at, caption, font, colour);
    label->flags = label->flags | 0x10u;
    label->bShadow = false;
    label->lifetime = duration;
    label->fadeInTime = 0.5;
    label->fadeOutTime = 0.5;
    addChild(label);
}

float WarningStrip::textureRepeats(float radius)
{
    // A radius of 100 has a circumference of about 628, or 2.45 repeats, which rounds down to
    // 2.25.
    const float circumference = 2.0f * std::numbers::pi_v<float> * radius;
    return std::floor(circumference / 256.0f * 4.0f) * 0.25f;
}

uint8_t WarningStrip::alphaAt(double t, double life)
{
    // In a life of 3 seconds, both 0.25 and 2.75 give a = 0.5 and a byte of 127. The clamp keeps
    // times outside the life from wrapping the byte.
    double a = 1.0;
    if (t < 0.5)
        a = t / 0.5;
    else if (life - t < 0.5)
        a = 1.0 - (t - (life - 0.5)) / 0.5;
    return static_cast<uint8_t>(255.0 * std::clamp(a, 0.0, 1.0));
}

void WarningStrip::tick(double time, double dt)
{
    Renderable::tick(time, dt);
    rotation.z += 0.125f * static_cast<float>(dt);
    // The alpha uses the time before this step is added, so the first tick draws the ring fully
    // transparent.
    color = (color & 0x00ffffffu) | (static_cast<uint32_t>(alphaAt(elapsed, duration)) << 24);
    updateXform();
    elapsed += dt;
    if (elapsed > duration) bDead = true;
}

void WarningStrip::render()
{
    Renderable::render();
    ZeqBase::render();
}

DangerZoneStrip::DangerZoneStrip(float x, float y, float depth, float radius)
    : WarningStrip(V3(x, y, depth), 0xffff4000u, languageText(STR_DANGERZONE, u"DANGER ZONE!"), radius)
{
}

SafeZoneStrip::SafeZoneStrip(float x, float y, float depth, float radius)
    : WarningStrip(V3(x, y, depth), 0xff00ff00u, languageText(STR_SAFEZONE, u"SAFE ZONE"), radius)
{
}
