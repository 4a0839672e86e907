// Message lines with flying letters or fading runs.
#include "game/effects/MessageText.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/language/Language.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/media/fonts/TextLine.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Quad.h"
#include "game/session/GameHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{

// Lays a text out in lines and makes one child per glyph part, or per coloured run where letters
// do not fly. setText does the layout once and hands each child its place and the duration; after
// that a flying letter works out its place, width and alpha from its own time in tick. The
// message's tick then only waits until no child is left. Sprites are placed by their left edge in
// flight, while a letter's home is its middle, so each step subtracts half the current width.
constexpr double FLY_TIME = 0.25;
// On the way out a letter flies outward to five times its distance from the line's centre,
// stretching to at most twice its width while it fades. A letter stretched much wider turns its
// strokes into grey bars across the screen before it is gone.
constexpr float EXIT_SPREAD = 4.0f;
constexpr float EXIT_STRETCH = 1.0f;

float spriteWidth(const Skin* sprite)
{
    return sprite ? sprite->width : 0.0f;
}

} // namespace

FlyingLetter::FlyingLetter(Skin* sprite, const V3& at, float lineCentre, float lineHalfWidth, double duration,
                           UColor colour)
    : lineCentreX(lineCentre), home(at)
{
    // Signed place in the line, -1 at the left end, 0 in the middle, 1 at the right end. A line
    // without width counts as all middle, which avoids dividing by zero.
    spread = lineHalfWidth > 0.0f ? std::clamp((at.x - lineCentre) / lineHalfWidth, -1.0f, 1.0f) : 0.0f;
    delay = std::fabs(spread) * 0.25;
    // Taking the delay off twice makes outer letters come last and leave first. With a duration of
    // 3, a middle letter lives from 0 to 3, and one at the end of the line from 0.25 to 2.75.
    // Below a duration of 1 the end letters have no time for both flights.
    hold = duration - 2.0 * delay;
    color = colour;
    setPlacement(sprite, &at, nullptr, nullptr, nullptr, nullptr);
    // Hidden until its flight starts.
    color &= 0x00ffffffu;
}

void FlyingLetter::tick(double time, double dt)
{
    Renderable::tick(time, dt);
    const double s = timeInState;
    const double end = delay + hold;
    if (s > end) {
        bDead = true;
        return;
    }
    // Checked after the end of life, so a letter without a sprite still dies on time and lets the
    // message finish.
    if (!pSkin) return;
    const float w = spriteWidth(pSkin);
    const float cx = lineCentreX;
    uint32_t alpha = 0;
    if (s < delay + FLY_TIME) {
        const float g = static_cast<float>(std::clamp((s - delay) / FLY_TIME, 0.0, 1.0));
        // The sine runs past its peak and is scaled to end at 1, so the letter overshoots and
        // settles: at g = 0.8, l is about 1.08, and a letter 100 from the centre is briefly 108
        // away. Before the delay is over g is 0, which keeps it at the centre with no width and no
        // alpha.
        const float l = std::sin(g * 1.9634955f) / std::sin(1.9634955f);
        const float m = 1.0f - (1.0f - l) * (1.0f - l);
        scale = V3(m, 1.0f, 1.0f);
        position = V3(cx + l * (home.x - cx) - w * m * 0.5f, home.y, 0.0f);
        alpha = static_cast<uint32_t>(255.0f * g * g);
    } else {
        // Stays 0 until the last 0.25 seconds, so this branch also holds the letter at home,
        // unstretched and opaque. Halfway out h = 0.5 gives l = 0.75: four times the distance from
        // the centre, 1.75 times the width and an alpha of 15.
        const float h = static_cast<float>(std::clamp((s - (end - FLY_TIME)) / FLY_TIME, 0.0, 1.0));
        const float l = 1.0f - (1.0f - h) * (1.0f - h);
        const float stretch = 1.0f + EXIT_STRETCH * l;
        scale = V3(stretch, 1.0f, 1.0f);
        position = V3(home.x + EXIT_SPREAD * l * (home.x - cx) - w * stretch * 0.5f, home.y, home.z);
        alpha = static_cast<uint32_t>(255.0f * (1.0f - l) * (1.0f - l));
    }
    color = (color & 0x00ffffffu) | (alpha << 24);
    updateXform();
}

MessageText::MessageText(FontQuad* textFont, float px, float py, float z, bool letters, int32_t alignFlags)
    : font(textFont), x(px), y(py), depth(z), perLetter(letters), align(alignFlags)
{
    maxWidth = static_cast<float>(gameScreenWidth());
}

bool MessageText::animatesLetters() const
{
    const bool rightToLeft = zeq && zeq->pLanguage && zeq->pLanguage->rightToLeft != 0;
    return perLetter && !rightToLeft;
}

void MessageText::setText(const UString& text, double duration)
{
    // Comes before the early return, so that an empty text clears the old one.
    deleteChildren();
    if (text.empty() || !font) return;
    const float lineHeight = 1.25f * static_cast<float>(font->fontHeight);
    TextParagraph block(font, text, maxWidth, lineHeight);
    float top = y;
    // y points up and lines are laid downwards from top, so centring raises the start by half the
    // block: a height of 100 starts 50 above y. Truncating keeps the offset whole.
    if (align & CENTRE_Y) top += std::trunc(block.height * 0.5f);
    if (align & BOTTOM_Y) top += block.height;
    shownTop = top;
    const bool letters = animatesLetters();
    for (auto* line = block.firstLine(); line; line = static_cast<TextLine*>(line->next)) {
        float left = x;
        if (align & CENTRE_X) left -= std::trunc(line->width * 0.5f);
        if (align & RIGHT_X) left -= line->width;
        const float cx = left + std::trunc(line->width * 0.5f);
        for (auto* seg = line->firstSegment(); seg; seg = static_cast<TextSegment*>(seg->next)) {
            const UColor colour = seg->colour == MARKUP_DEFAULT_COLOUR ? 0xffffffffu : seg->colour;
            if (!letters) {
                auto* label = new TextLabel(V3(left, top, depth), seg->text, font, colour);
                label->flags = 3;
                label->bShadow = false;
                label->lifetime = duration;
                label->fadeInTime = 1.0;
                label->fadeOutTime = 1.0;
                addChild(label);
                left += seg->width;
                continue;
            }
            for (UChar c : seg->text) {
                const FontSymbol& glyph = font->getGlyph(c);
                Quad* main = glyph.pBaseQuad;
                // A glyph without a quad, such as a space, makes no letter but still moves the pen
                // on by the space width.
                const float w = main ? main->width : static_cast<float>(font->spaceWidth);
                if (main)
                    addChild(new FlyingLetter(main, V3(left + std::trunc(w * 0.5f), top, depth), cx, line->width / 2.0f,
                                              duration, colour));
                // The accent is a letter of its own, with its own middle and so its own delay, but
                // it does not move the pen.
                if (Quad* accent = glyph.pAccentQuad)
                    addChild(new FlyingLetter(accent,
                                              V3(left + glyph.accentOffsetX + std::trunc(accent->width * 0.5f),
                                                 top + glyph.accentOffsetY, depth),
                                              cx, line->width / 2.0f, duration, colour));
                left += w + static_cast<float>(glyph.spacing);
            }
        }
        top -= block.lineHeight;
    }
}

void MessageText::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    // A message that has not been given any text also goes at its first tick, unless
    // removeWhenEmpty is off.
    if (removeWhenEmpty && !getFirstChild()) bDead = true;
}
