// The bonus popup.
#include "game/effects/BonusPopup.h"

#include "engine/media/fonts/FontQuad.h"
#include "engine/media/images/Skin.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>

namespace
{
constexpr UColor TEXT_COLOUR = 0x80FFFFFFu;
// Centred on the line, from the left edge (with the left bit, 0x02) or to the right edge.
constexpr TextAlignFlags FROM_LEFT = 0x12;
constexpr TextAlignFlags TO_RIGHT = TEXT_CENTER_Y | TEXT_RIGHT;
// In screen units: the caption starts this far in from the tag's end at the screen edge, the
// points end this far before its round end, and at least this much room stays between the two.
constexpr float CAPTION_INSET = 8.0f;
constexpr float VALUE_INSET = 20.0f;
constexpr float TEXT_GAP = 6.0f;

// The caption cut (with "...") to what leaves room for the points.
UString fitCaption(FontQuad& font, const UString& caption, float room)
{
    const TextAlignFlags flags = 0;
    if (font.measureText(false, nullptr, flags, caption).width <= room) return caption;
    UString cut = caption;
    while (!cut.empty() && font.measureText(false, nullptr, flags, cut + u"...").width > room)
        cut.pop_back();
    return cut + u"...";
}
} // namespace

BonusPopup::BonusPopup(UColor colour, int32_t side_, const UString& caption_, const UString& value_)
    : side(side_), caption(caption_), value(value_)
{
    bSkipVisibility = true;
    color = colour;
    V3 s(static_cast<float>(-side), 1.0f, 1.0f);
    // Given by every player record's bonus, also where a game runs without its images.
    setPlacement(findOptionalSkin(u"hud:3"), nullptr, nullptr, &s, nullptr, nullptr);
}

void BonusPopup::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    float d = std::clamp(static_cast<float>(2.0 * timeInState), 0.0f, 1.0f);
    float w = pSkin ? pSkin->width : 0.0f;
    position = V3(target.x + static_cast<float>(side) * w * (1.0f - d) * (1.0f - d), target.y, target.z);
    scale = V3(static_cast<float>(-side), 1.0f, 1.0f);
    updateXform();
}

void BonusPopup::render()
{
    Renderable::render();
    if (bHidden || !global || !global->fontSmall) return;
    float w = pSkin ? pSkin->width : 0.0f;
    float x = position.x, y = position.y;
    FontQuad* font = global->fontSmall;
    if (!bCaptionFitted) {
        const float valueWidth = value.empty() ? 0.0f : font->measureText(false, nullptr, 0, value).width;
        shownCaption = fitCaption(*font, caption, w - CAPTION_INSET - VALUE_INSET - valueWidth - TEXT_GAP);
        bCaptionFitted = true;
    }
    const UString& shown = shownCaption;
    if (side < 0) {
        font->drawText(V3(x + CAPTION_INSET, y, position.z), TEXT_COLOUR, FROM_LEFT, shown);
        font->drawText(V3(x + w - VALUE_INSET, y, position.z), TEXT_COLOUR, TO_RIGHT, value);
    } else {
        font->drawText(V3(x - CAPTION_INSET, y, position.z), TEXT_COLOUR, TO_RIGHT, shown);
        font->drawText(V3(x - (w - VALUE_INSET), y, position.z), TEXT_COLOUR, FROM_LEFT, value);
    }
}
