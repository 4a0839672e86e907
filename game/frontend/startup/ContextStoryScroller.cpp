// The story scroller.
#include "game/frontend/startup/ContextStoryScroller.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/language/Language.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/frontend/gui/ContextMenu.h"
#include "game/shell/Global.h"

#include <algorithm>

namespace
{

constexpr UColor TITLE_COLOURS[2] = {0xffc0c0c0u, 0xff808080u};
constexpr UColor LINE_COLOUR = 0xffffffffu;
constexpr UColor LINE_SHADOW_COLOUR = 0xff808080u;
// A credits row with this text is left out.
constexpr const char16_t* SKIPPED_ROW = u"--";

int halfScreenHeight()
{
    const int h = zeq && zeq->pZeqGraphics ? zeq->pZeqGraphics->screenHeight : 480;
    return h / 2;
}

FontQuad* mediumFont()
{
    return global ? global->fontMedium : nullptr;
}

double lineHeight(const FontQuad* font)
{
    return font ? double(font->fontHeight) : 0.0;
}

bool rightToLeft()
{
    return zeq && zeq->pLanguage && zeq->pLanguage->rightToLeft == 1;
}

} // namespace

ContextStoryScroller::ContextStoryScroller() : lines(new ZeqBase())
{
    bDeleteWhenDone = true;
    addChild(lines);
    const int halfH = halfScreenHeight();
    nextLineY = float(int(FIRST_LINE_ABOVE_BOTTOM) - halfH);
    // Looking up at the plane from below: higher lines are farther away.
    camera->eye.y = -float(halfH);
}

void ContextStoryScroller::setTitle(const UString& text)
{
    FontQuad* large = global ? global->fontLarge : nullptr;
    for (int i = 0; i < 2; ++i)
        adopt(new TextLabel(V3(0.0f, nextLineY, TITLE_DEPTHS[i]), text, large, TITLE_COLOURS[i]));
    auto* front = new TextLabel(V3(0.0f, nextLineY, 0.0f), text, large, LINE_COLOUR);
    front->bShadow = false;
    adopt(front);
    nextLineY = float(double(nextLineY) - LINE_STEP * lineHeight(large));
}

void ContextStoryScroller::addLine(const UString& left, const UString& right)
{
    if (global && global->configuration.detail >= 1) addLineLabel(left, right, LINE_SHADOW_COLOUR, SHADOW_DEPTH);
    addLineLabel(left, right, LINE_COLOUR, 0.0f);
    nextLineY = float(double(nextLineY) - LINE_STEP * lineHeight(mediumFont()));
}

void ContextStoryScroller::addLineLabel(const UString& left, const UString& right, UColor colour, float depth)
{
    FontQuad* medium = mediumFont();
    TextLabel* label = nullptr;
    if (left.empty() && right.empty()) {
        // Keeps the line's place.
        label = new TextLabel(V3(0.0f, nextLineY, depth), UString(), medium, colour);
    } else if (right.empty()) {
        label = new TextLabel(V3(0.0f, nextLineY, depth), left, medium, colour);
        label->flags = TEXT_CENTER_X;
    } else {
        const UString& first = rightToLeft() ? right : left;
        const UString& second = rightToLeft() ? left : right;
        // The gap of six spaces is centred: the first column ends three spaces before the middle.
        const float w = medium ? medium->measureText(false, nullptr, 0, first + u"   ").width : 0.0f;
        label = new TextLabel(V3(-w, nextLineY, depth), first + u"      " + second, medium, colour);
        label->flags = 0x12;
    }
    label->bShadow = false;
    adopt(label);
}

void ContextStoryScroller::addCreditsText()
{
    setTitle(menuText(STR_QUOBLINZEMBLERS));
    addLine(menuText(STR_QUIVERNIGHTCAPS), UString());
    addLine(UString(), UString());
    addLine(menuText(STR_COPYRIGHT), UString());
    addLine(UString(), UString());
    // A right column of one space keeps these in the left column.
    addLine(menuText(STR_CREDITS1A1), u" ");
    addLine(menuText(STR_CREDITS1A2), u" ");
    addLine(menuText(STR_CREDITS1A3), menuText(STR_CREDITS1B));
    addLine(menuText(STR_CREDITS2A), menuText(STR_CREDITS2B1));
    addLine(menuText(STR_CREDITS3A), menuText(STR_CREDITS3B));
    addLine(menuText(STR_CREDITS4A), menuText(STR_CREDITS4B));
    for (int i = 1; i <= 20; ++i) {
        const UString right = menuText(STR_CREDITS5B1 + i - 1);
        if (right.empty() || right == SKIPPED_ROW) continue;
        addLine(i == 1 ? menuText(STR_CREDITS5A) : UString(), right);
    }
    addLine(menuText(STR_CREDITS10A), menuText(STR_CREDITS10B00));
}

void ContextStoryScroller::tickContents(double time, double dt)
{
    ZeqBase::tick(time, dt);
    const V3 step(velocity.x * float(dt), velocity.y * float(dt), velocity.z * float(dt));
    const float top = topEdge();
    for (ChildIterator it(lines); !it.bDone; it.next()) {
        auto* label = dynamic_cast<Renderable*>(it.get<ZeqBase>());
        if (!label) continue;
        label->setPosition(V3(label->position.x + step.x, label->position.y + step.y, label->position.z + step.z));
        applyFade(*label);
        if (label->position.y - DROPPED_ABOVE_TOP > top) label->bDead = true;
    }
}

float ContextStoryScroller::topEdge() const
{
    return camera->target.y + camera->aspect * -camera->eye.z;
}

float ContextStoryScroller::bottomEdge() const
{
    return camera->target.y - camera->aspect * -camera->eye.z;
}

void ContextStoryScroller::applyFade(Renderable& label) const
{
    const float top = topEdge(), bottom = bottomEdge();
    const float y = label.position.y;
    float u = 1.0f;
    if (y > top - FADE_OUT_BELOW_TOP)
        u = (y - top) / ((top - FADE_OUT_BELOW_TOP) - top);
    else if (y < bottom + FADED_IN_ABOVE_BOTTOM)
        u = (y - (bottom + FIRST_LINE_ABOVE_BOTTOM)) /
            ((bottom + FADED_IN_ABOVE_BOTTOM) - (bottom + FIRST_LINE_ABOVE_BOTTOM));
    u = std::clamp(u, 0.0f, 1.0f);
    const auto alpha = uint32_t(int(255.0f * u));
    label.color = (uint32_t(label.color) & 0x00ffffffu) | (alpha << 24);
    label.bHidden = alpha == 0;
}

void ContextStoryScroller::adopt(TextLabel* label)
{
    // Faded from the start, so that a line added after this frame's tick is not drawn at full
    // strength once.
    applyFade(*label);
    lines->addChild(label);
}
