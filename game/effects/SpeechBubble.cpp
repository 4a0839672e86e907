// The speech bubble.
#include "game/effects/SpeechBubble.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/media/effects/NinePatchQuad.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLine.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Quad.h"
#include "game/session/GameHelpers.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace
{

int32_t screenWidthPixels()
{
    return gameScreenWidth();
}

} // namespace

SpeechBubble::SpeechBubble()
{
    font = global ? global->fontSmall : nullptr;
    auto* source = dynamic_cast<Quad*>(findOptionalSkin(u"gui-game-speechBubble:0"));
    if (source) {
        panel = new NinePatchQuad(source);
        panel->setInsets(25, 15, 15, 25);
        bOwnsSkin = true;
        setSkin(panel);
    }
    setText(UString(), 0.0, 0.0f);
}

SpeechBubble::~SpeechBubble() = default;

float SpeechBubble::panelWidth() const
{
    return std::max((text ? text->width : 0.0f) + 20.0f, 40.0f);
}

float SpeechBubble::panelHeight() const
{
    return std::max((text ? text->height : 0.0f) + 20.0f, 40.0f);
}

void SpeechBubble::setText(const UString& newText, double duration, float width)
{
    if (newText.empty()) {
        remaining = 0.0;
        return;
    }
    if (duration <= 0.0) duration = std::max(0.1 * static_cast<double>(newText.size()), 2.5);
    remaining = duration;
    if (width <= 0.0f) width = static_cast<float>(screenWidthPixels()) / 3.0f;
    text.reset();
    // Chat lines come from other players: a broken colour code is shown, never fatal.
    if (font) text = std::make_unique<TextParagraph>(font, newText, width - 20.0f, -1.0f, MARKUP_OUTSIDE);
    if (panel) {
        panel->setSize(panelWidth(), panelHeight());
        panel->setOriginAnchor(1);
    }
    updateXform();
}

void SpeechBubble::tick(double time, double dt)
{
    Renderable::tick(time, dt);
    remaining -= dt;
    if (remaining <= 0.0 && autoRemove) bDead = true;
}

void SpeechBubble::render()
{
    if (remaining <= 0.0 || !pSkin) return;
    // Drawn as a renderable of its own, so that it sets its own place and tint: the skin alone
    // would draw where the last thing drawn stood (the ship), in its colours.
    Renderable shadow;
    shadow.bSkipVisibility = true;
    shadow.setPlacement(pSkin, &position, &rotation, &scale, nullptr, nullptr);
    shadow.position.y -= 2.0f;
    shadow.color = 0x40000000u;
    shadow.updateXform();
    shadow.render();
    shadow.pSkin = nullptr;
    Renderable::render();
    if (!text || !font) return;
    const float sx = std::fabs(scale.x);
    const float sy = scale.y;
    const float cx = std::trunc(boundsCenter.x);
    const float cy = std::trunc(boundsCenter.y);
    float y = cy + std::trunc((text->height * 0.5f + 5.0f) * sy);
    Renderable placement;
    placement.scale = V3(sx, sy, 1.0f);
    for (auto* line = text->firstLine(); line; line = static_cast<TextLine*>(line->next)) {
        float x = cx + std::trunc(-0.5f * line->width * sx);
        for (auto* seg = line->firstSegment(); seg; seg = static_cast<TextSegment*>(seg->next)) {
            placement.position = V3(x, y, position.z);
            placement.color = seg->colour == MARKUP_DEFAULT_COLOUR ? defaultColour : seg->colour;
            placement.updateXform();
            font->render(placement, 3, seg->text);
            x += seg->width * sx;
        }
        y -= text->lineHeight * sy;
    }
}
