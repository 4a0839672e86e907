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
    return std::max((text ? text->width * TEXT_SCALE : 0.0f) + 20.0f, 40.0f);
}

float SpeechBubble::panelHeight() const
{
    return std::max((text ? text->height * TEXT_SCALE : 0.0f) + 20.0f, 40.0f);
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
    if (font)
        text = std::make_unique<TextParagraph>(font, newText, (width - 20.0f) / TEXT_SCALE, -1.0f, MARKUP_OUTSIDE);
    if (panel) {
        panel->setSize(panelWidth(), panelHeight());
        panel->setOriginAnchor(1);
    }
    updateXform();
}

void SpeechBubble::placeBeside(const V3& speaker, float unitScale, const FloatRect* view)
{
    float s = unitScale;
    // The panel's lower-left corner, and whether it is turned to the speaker's left or below it.
    float left = speaker.x + SPEAKER_OFFSET.x;
    float bottom = speaker.y + SPEAKER_OFFSET.y;
    bool bLeftOf = false, bBelow = false;
    if (view) {
        const float roomX = view->right - view->left;
        const float roomY = view->top - view->bottom - SHADOW_DROP;
        if (roomX > 0.0f && roomY > 0.0f) s = std::min({s, roomX / panelWidth(), roomY / panelHeight()});
        const float w = panelWidth() * s, h = panelHeight() * s;
        bLeftOf = left + w > view->right;
        bBelow = bottom + h > view->top;
        if (bLeftOf) left = speaker.x - SPEAKER_OFFSET.x - w;
        if (bBelow) bottom = speaker.y - SPEAKER_OFFSET.y - h;
        left = std::clamp(left, view->left, std::max(view->left, view->right - w));
        bottom = std::clamp(bottom, view->bottom + SHADOW_DROP, std::max(view->bottom + SHADOW_DROP, view->top - h));
    }
    // A turned panel is mirrored, so that its tail still points at the speaker; the panel hangs
    // from its origin corner, which is then the right or the top one.
    position = V3(bLeftOf ? left + panelWidth() * s : left, bBelow ? bottom + panelHeight() * s : bottom,
                  speaker.z + SPEAKER_OFFSET.z);
    scale = V3(bLeftOf ? -s : s, bBelow ? -s : s, 1.0f);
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
    shadow.position.y -= SHADOW_DROP;
    shadow.color = 0x40000000u;
    shadow.updateXform();
    shadow.render();
    shadow.pSkin = nullptr;
    Renderable::render();
    if (!text || !font) return;
    // The text reads the right way round in a mirrored panel.
    const float sx = std::fabs(scale.x) * TEXT_SCALE;
    const float sy = std::fabs(scale.y) * TEXT_SCALE;
    const float cx = std::trunc(boundsCenter.x);
    const float cy = std::trunc(boundsCenter.y);
    // The text stands a little off the middle, away from the tail: up, or down in a panel turned
    // below its speaker.
    const float lift = scale.y < 0.0f ? -TEXT_LIFT : TEXT_LIFT;
    float y = cy + std::trunc(text->height * 0.5f * sy + lift * std::fabs(scale.y));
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
