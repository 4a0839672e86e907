// Text labels with their timing and shadow, and text blocks laid out from them.
#include "engine/media/fonts/TextLabel.h"

#include "engine/media/fonts/TextLine.h"

#include <cmath>

// Draws a timed string with an optional shadow and lays longer text out as one label per coloured
// run. A label's tick counts down its delay, then advances its age and rewrites the alpha in its
// colour, which render reads. A block uses a label as template, wraps its text through a paragraph
// and places a child label for each segment. After that it just ticks its children and ends once
// none is left.
TextLabel::TextLabel(const V3& position_, const UString& text_, FontQuad* font, UColor colour)
    : pFont(font), text(text_)
{
    color = colour;
    setPosition(position_);
}

TextLabel::~TextLabel() = default;

void TextLabel::tick(double time, double dt)
{
    // The tick that ends the delay goes on to age the label by the full dt.
    if (delay > 0.0) {
        delay -= dt;
        if (delay > 0.0) return;
    }
    if (age < lifetime) {
        // The clamp lets the last fade-out step reach alpha 0 exactly. Render stops at that age,
        // but the label is marked dead one tick later.
        age = std::min(age + dt, lifetime);
        if (fadeInTime > 0.0 || fadeOutTime > 0.0) {
            double a;
            // Fade-in wins where the fades overlap. With fadeInTime 2 and age 0.5, a is 0.25 and
            // the alpha 63.
            if (fadeInTime > age) {
                a = age / fadeInTime;
            } else if (age > lifetime - fadeOutTime) {
                a = (lifetime - age) / fadeOutTime;
            } else {
                // Between the fades the label is opaque, whatever alpha its colour came with.
                color |= 0xFF000000u;
                return;
            }
            const uint32_t alpha = static_cast<uint32_t>(static_cast<int>(a * 255.0)) & 0xFFu;
            color = (color & 0x00FFFFFFu) | (alpha << 24);
        }
    } else if (bDeleteWhenExpired) {
        bDead = true;
    }
}

void TextLabel::render()
{
    if (bHidden || delay > 0.0 || age >= lifetime || !pFont) return;
    if (bShadow) {
        const double alpha = static_cast<double>(color >> 24);
        // The shadow fades with the text: label alpha 128 gives shadow alpha 32.
        const auto shadowAlpha = static_cast<uint32_t>(static_cast<int>(alpha / 255.0 * SHADOW_ALPHA));
        pFont->renderShadowed(*this, flags, SHADOW_OFFSET, shadowAlpha << 24, text);
    } else {
        pFont->render(*this, flags, text);
    }
}

TextBlock::TextBlock(TextLabel& owner, int32_t maxWidth) : bDeleteWhenEmpty(owner.bDeleteWhenExpired)
{
    FontQuad* font = owner.pFont;
    // The owner's scale enlarges the lines and their labels; the block still fits maxWidth.
    const float sx = owner.scale.x > 0.0f ? owner.scale.x : 1.0f;
    const float sy = owner.scale.y > 0.0f ? owner.scale.y : 1.0f;
    // With maxWidth 200 and sx 2 the text wraps at 100 unscaled units.
    TextParagraph paragraph(font, owner.text, static_cast<float>(maxWidth) / sx, static_cast<float>(font->fontHeight),
                            owner.markupSource);
    width = paragraph.width * sx;
    height = paragraph.height * sy;

    const float x0 = owner.position.x;
    float y = owner.position.y;
    const float z = owner.position.z;
    if (owner.flags & TEXT_CENTER_Y) y += std::trunc(height * 0.5f);
    if (owner.flags & TEXT_BOTTOM) y += std::trunc(height);

    for (BasicLink* l = paragraph.firstChild; l; l = l->next) {
        auto* line = static_cast<TextLine*>(l);
        float x = x0;
        if (owner.flags & TEXT_CENTER_X) x = x0 - std::trunc(line->width * sx * 0.5f);
        if (owner.flags & TEXT_RIGHT) x = x0 - std::trunc(line->width * sx);
        for (BasicLink* s = line->firstChild; s; s = s->next) {
            auto* segment = static_cast<TextSegment*>(s);
            const UColor colour = segment->colour == MARKUP_DEFAULT_COLOUR ? owner.color : segment->colour;
            auto* label = new TextLabel(V3(x, y, z), segment->text, font, colour);
            // No alignment bit is passed on: x and y already include the owner's alignment, which
            // would otherwise be applied twice.
            label->flags = 3;
            label->setScale(V3(sx, sy, 1.0f));
            label->bDeleteWhenExpired = owner.bDeleteWhenExpired;
            label->bShadow = owner.bShadow;
            label->delay = owner.delay;
            label->lifetime = owner.lifetime;
            label->fadeInTime = owner.fadeInTime;
            label->fadeOutTime = owner.fadeOutTime;
            label->markupSource = owner.markupSource;
            addChild(label);
            x += segment->width * sx;
        }
        y -= static_cast<float>(font->fontHeight) * sy;
    }
}

void TextBlock::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    if (bDeleteWhenEmpty && !firstChild) bDead = true;
}
