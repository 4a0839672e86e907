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
    if (side < 0) {
        font->drawText(V3(x + 2.0f, y, position.z), TEXT_COLOUR, FROM_LEFT, caption);
        font->drawText(V3(x + w - 20.0f, y, position.z), TEXT_COLOUR, TO_RIGHT, value);
    } else {
        font->drawText(V3(x - 2.0f, y, position.z), TEXT_COLOUR, TO_RIGHT, caption);
        font->drawText(V3(x - (w - 20.0f), y, position.z), TEXT_COLOUR, FROM_LEFT, value);
    }
}
