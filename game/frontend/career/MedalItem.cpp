// A medal of the medals screen.
#include "game/frontend/career/MedalItem.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/language/LanguageStringId.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLine.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Skin.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace
{
// A text at a place, TEXT_SCALE times its font's size.
void drawScaled(FontQuad& font, const V3& at, UColor colour, TextAlignFlags flags, const UString& text)
{
    Renderable placement;
    placement.position = at;
    placement.scale = V3(MedalItem::TEXT_SCALE, MedalItem::TEXT_SCALE, 1.0f);
    placement.color = colour;
    // Last, because the matrix is computed from the position and scale set above.
    placement.updateXform();
    font.render(placement, flags, text);
}

float viewWidth()
{
    return zeq && zeq->pZeqGraphics ? float(zeq->pZeqGraphics->screenWidth) : Context::SCREEN_WIDTH;
}

float viewHeight()
{
    // Without graphics the height is taken as 0.6 of the default width.
    return zeq && zeq->pZeqGraphics ? float(zeq->pZeqGraphics->screenHeight) : Context::SCREEN_WIDTH * 0.6f;
}
} // namespace

// The skin is picked by medal plus difficulty but the texts by medal alone, so the difficulties of
// a medal share one title and description. Both sets of string ids must run in the same order as
// the medals.
MedalItem::MedalItem(int medal, int difficulty, const V3& pageOffset, const V3& position, int level)
    : difficulty(difficulty), pageOffset(pageOffset), medal(medal), level(level)
{
    setPosition(V3(pageOffset.x + position.x, pageOffset.y + PAGE_Y_SCALE * position.y, pageOffset.z + position.z));
    // Medal 6 at difficulty 2 uses "medals:8".
    Skin* skin = findOptionalSkin(formatString(u"medals:%d", medal + difficulty));
    setSkin(skin);
    title = menuText(STR_MEDALWAVE30MULTIKILL + medal);
    description = menuText(STR_MEDALWAVE30MULTIKILLHINT + medal);
    radius = boundsRadius;
    // The wrap compares raw widths: the page width over the font's and the text's scale.
    if (FontQuad* small = global ? global->fontSmall : nullptr)
        nameLines = std::make_unique<TextParagraph>(small, title, NAME_WIDTH / (TEXT_SCALE * small->scale.x), -1.0f);

    // An unearned medal has exactly one copy, which tick finds as the first child and darkens.
    if (level <= 0) {
        auto* copy = new Renderable();
        copy->setSkin(skin);
        addChild(copy);
    } else {
        static const V3 offsets[MAX_COPIES] = {V3(0.0f, 0.0f, 0.0f), V3(1.0f, -1.0f, 0.0f), V3(-1.0f, -0.5f, 0.0f)};
        // Levels above MAX_COPIES add no further copies; render writes the number instead.
        for (int i = 0; i < std::min(level, MAX_COPIES); ++i) {
            auto* copy = new Renderable();
            copy->setSkin(skin);
            // Each further copy is a quarter smaller and darker: scales 1 and 0.75, greys 255 and
            // 178 for the first two.
            const float s = 1.0f - 0.25f * float(i);
            const float k = 0.25f * radius;
            copy->position = V3(offsets[i].x * k, offsets[i].y * k, offsets[i].z * k);
            copy->scale = V3(s, s, 1.0f);
            const uint32_t grey = uint32_t((1.0 - 0.3 * double(i)) * 255.0);
            copy->color = 0xff000000u | grey << 16 | grey << 8 | grey;
            // Later copies are drawn first, behind the earlier ones.
            addChildFront(copy);
        }
    }
    // The copies were added after setPosition, so they receive the medal's matrix only here.
    updateXform();
}

// Defined here because destroying a unique_ptr's object needs its complete type, which this file
// has for TextParagraph.
MedalItem::~MedalItem() = default;

void MedalItem::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    if (level <= 0) {
        // Runs on the time itself, not on dt: the copy is white at 0, halfway to LOCKED_GREY at
        // half of FADE_SECONDS, and stays there once the fade is over.
        const double f = std::clamp(time / FADE_SECONDS, 0.0, 1.0);
        const uint32_t c = uint32_t(255.0 - double(255 - LOCKED_GREY) * f);
        if (auto* copy = dynamic_cast<Renderable*>(static_cast<ZeqBase*>(firstChild)))
            copy->color = 0xff000000u | c << 16 | c << 8 | c;
    }
    Context* context = zeq ? zeq->currentContext : nullptr;
    const bool bInside = context && pSkin && isPointInsideCollisionBounds(context->pointerPosition);
    // The clamp makes hover land on exactly 1.0, which showsTexts and render compare against.
    hover = std::clamp(hover + (bInside ? HOVER_RATE : -HOVER_RATE) * dt, 0.0, 1.0);
    // Grows quickly at first and then eases out: hover 0, 0.5 and 1 give scales 0.75, 0.9375 and
    // 1.
    const float s = float(0.75 + 0.25 * (1.0 - (1.0 - hover) * (1.0 - hover)));
    // Set only on a change, so a medal at rest does not rebuild its matrices every tick.
    if (!(scale == V3(s, s, 1.0f))) setScale(V3(s, s, 1.0f));
}

// The base call comes first, since the copies take over the matrix it computes.
void MedalItem::updateXform()
{
    NavigationTarget::updateXform();
    for (ChildIterator it(this); !it.bDone; it.next())
        if (auto* copy = dynamic_cast<Renderable*>(it.get<ZeqBase>())) copy->setPostMatrix(xform);
}

bool MedalItem::isCloseUp() const
{
    Context* context = zeq ? zeq->currentContext : nullptr;
    // The eye sits at negative z, so this is its distance in half view widths: with a view of 1024
    // and the eye at -512 it is 1.
    return context && context->camera && -context->camera->eye.z / (viewWidth() / 2.0f) < CLOSE_VIEW;
}

bool MedalItem::showsTexts() const
{
    return hover == 1.0 && isCloseUp();
}

float MedalItem::nameTop() const
{
    return position.y - 0.8f * radius - NAME_GAP;
}

void MedalItem::render()
{
    if (bHidden) return;
    ZeqBase::render();
    FontQuad* outline = global ? global->fontSmallOutline : nullptr;
    FontQuad* small = global ? global->fontSmall : nullptr;
    // Integer halving keeps the texts on whole pixels: a height of 601 gives 300.
    const float halfH = float(int(viewHeight()) / 2);
    // Title and description belong to the page, not the medal: they stand 30 and 10 units above
    // the bottom of the view centred on pageOffset.
    if (showsTexts()) {
        if (outline)
            drawScaled(*outline, V3(pageOffset.x, pageOffset.y + 30.0f - halfH, pageOffset.z), 0xffffffffu, 0x24,
                       title);
        if (small)
            drawScaled(*small, V3(pageOffset.x, pageOffset.y + 10.0f - halfH, pageOffset.z), DESCRIPTION_COLOUR, 0x24,
                       description);
    }
    if (nameLines && small && isCloseUp()) {
        const UColor colour = hover == 1.0 ? 0xffffffffu : NAME_COLOUR;
        float y = std::trunc(nameTop());
        for (auto* line = nameLines->firstLine(); line; line = static_cast<TextLine*>(line->next)) {
            // Centres each line by its own scaled width, then cuts to a whole pixel.
            float x = std::trunc(position.x - 0.5f * line->width * TEXT_SCALE);
            for (auto* seg = line->firstSegment(); seg; seg = static_cast<TextSegment*>(seg->next)) {
                drawScaled(*small, V3(x, y, position.z), colour, 0, seg->text);
                x += seg->width * TEXT_SCALE;
            }
            y -= nameLines->lineHeight * TEXT_SCALE;
        }
    }
    const V3 below(std::trunc(position.x), std::trunc(position.y - 0.8f * radius), position.z);
    // A level of 1 is shown by the medal alone; the count starts at 2.
    if (level > 1 && outline)
        outline->drawText(below, 0xffffffffu, 0x14, UString(1, COUNT_GLYPH) + formatString(u" %d", level));
    FontQuad* medium = global ? global->fontMedium : nullptr;
    if (level <= 0 && medium) medium->drawText(below, LOCK_COLOUR, 0x14, UString(1, LOCK_GLYPH));
}

V3 MedalItem::getNavigationPoint(int index)
{
    auto* context = dynamic_cast<Context*>(parent);
    // Only index 0 is a point, and only for a medal placed directly in a context that has a
    // camera.
    if (index != 0 || !context || !context->camera) return NO_NAVIGATION_POINT;
    // As a menu converts its world points, through the camera of the medals' own view.
    const Camera& c = *context->camera;
    // The view's half width at the target is taken to equal the eye's distance from it, so
    // target.x - d is the left edge.
    const float d = c.target.z - c.eye.z;
    // Scales world units to pixels at the medal's depth. With a view of 1000, target 0, eye z
    // -1000 and a medal at x 100, z 0, k is 2 and the result is (100 + 1000) / 2 = 550, counted
    // from the left edge.
    const float k = (position.z - c.eye.z) / (viewWidth() / 2.0f);
    return V3((position.x - (c.target.x - d)) / k, (position.y - (c.target.y - c.aspect * d)) / k, position.z);
}
