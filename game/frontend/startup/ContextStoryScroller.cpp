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
#include <cmath>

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

float screenWidth()
{
    return zeq && zeq->pZeqGraphics ? float(zeq->pZeqGraphics->screenWidth) : 800.0f;
}

float textWidth(FontQuad* font, const UString& text)
{
    return font ? font->measureText(false, nullptr, 0, text).width : 0.0f;
}

// The gap between two columns; the left column ends half of it before the split.
constexpr const char16_t* HALF_GAP = u"   ";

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
    const float s = fitScale(textWidth(large, text));
    for (int i = 0; i < 2; ++i) {
        auto* copy = new TextLabel(V3(0.0f, nextLineY, TITLE_DEPTHS[i]), text, large, TITLE_COLOURS[i]);
        copy->setScale(V3(s, s, 1.0f));
        adopt(copy);
    }
    auto* front = new TextLabel(V3(0.0f, nextLineY, 0.0f), text, large, LINE_COLOUR);
    front->bShadow = false;
    front->setScale(V3(s, s, 1.0f));
    adopt(front);
    nextLineY = float(double(nextLineY) - LINE_STEP * lineHeight(large));
}

float ContextStoryScroller::screenScaleAt(float y) const
{
    // The view's x axis is the plane's: a point's screen x is its x over its depth along the view,
    // times the half width the view shows at depth 1.
    const V3 toTarget(camera->target.x - camera->eye.x, camera->target.y - camera->eye.y,
                      camera->target.z - camera->eye.z);
    const float length = std::sqrt(toTarget.x * toTarget.x + toTarget.y * toTarget.y + toTarget.z * toTarget.z);
    if (!(length > 0.0f)) return 1.0f;
    const float depth =
        (-camera->eye.x * toTarget.x + (y - camera->eye.y) * toTarget.y - camera->eye.z * toTarget.z) / length;
    if (!(depth > 0.0f)) return 1.0f;
    return screenWidth() / 2.0f / depth;
}

float ContextStoryScroller::fitScale(float width) const
{
    // Lines are nearest, so widest, where they come in.
    const float nearest = screenScaleAt(bottomEdge() + FIRST_LINE_ABOVE_BOTTOM);
    const float room = screenWidth() - 2.0f * SIDE_MARGIN;
    const float shown = width * nearest;
    return shown > room && shown > 0.0f ? room / shown : 1.0f;
}

void ContextStoryScroller::layOutColumns(const std::vector<std::pair<UString, UString>>& rows)
{
    FontQuad* medium = mediumFont();
    float left = 0.0f, right = 0.0f;
    for (const auto& [first, second] : rows) {
        if (second.empty()) continue;
        const UString& l = rightToLeft() ? second : first;
        const UString& r = rightToLeft() ? first : second;
        left = std::max(left, textWidth(medium, l + HALF_GAP));
        right = std::max(right, textWidth(medium, HALF_GAP + r));
    }
    columnScale = fitScale(left + right);
    // The block from the widest left column to the widest right one is centred on the screen.
    columnSplit = columnScale * (left - right) / 2.0f;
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
        const float s = fitScale(textWidth(medium, left));
        label->setScale(V3(s, s, 1.0f));
    } else {
        const UString& first = rightToLeft() ? right : left;
        const UString& second = rightToLeft() ? left : right;
        // The gap of six spaces is centred on the split: the first column ends three spaces before it.
        const float s = columnScale;
        const float w = s * textWidth(medium, first + HALF_GAP);
        label =
            new TextLabel(V3(columnSplit - w, nextLineY, depth), first + HALF_GAP + HALF_GAP + second, medium, colour);
        label->flags = 0x12;
        label->setScale(V3(s, s, 1.0f));
    }
    label->bShadow = false;
    adopt(label);
}

void ContextStoryScroller::addCreditsText()
{
    setTitle(menuText(STR_QUOBLINZEMBLERS));
    std::vector<std::pair<UString, UString>> rows;
    rows.emplace_back(menuText(STR_QUIVERNIGHTCAPS), UString());
    rows.emplace_back(UString(), UString());
    rows.emplace_back(menuText(STR_COPYRIGHT), UString());
    rows.emplace_back(UString(), UString());
    // A right column of one space keeps these in the left column.
    rows.emplace_back(menuText(STR_CREDITS1A1), u" ");
    rows.emplace_back(menuText(STR_CREDITS1A2), u" ");
    rows.emplace_back(menuText(STR_CREDITS1A3), menuText(STR_CREDITS1B));
    rows.emplace_back(menuText(STR_CREDITS2A), menuText(STR_CREDITS2B1));
    rows.emplace_back(menuText(STR_CREDITS3A), menuText(STR_CREDITS3B));
    rows.emplace_back(menuText(STR_CREDITS4A), menuText(STR_CREDITS4B));
    for (int i = 1; i <= 20; ++i) {
        const UString right = menuText(STR_CREDITS5B1 + i - 1);
        if (right.empty() || right == SKIPPED_ROW) continue;
        rows.emplace_back(i == 1 ? menuText(STR_CREDITS5A) : UString(), right);
    }
    rows.emplace_back(menuText(STR_CREDITS10A), menuText(STR_CREDITS10B00));
    // The two columns keep one split all the way down, so that names line up.
    layOutColumns(rows);
    for (const auto& [left, right] : rows)
        addLine(left, right);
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
