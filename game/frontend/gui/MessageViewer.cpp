// The message viewer.
#include "game/frontend/gui/MessageViewer.h"

#include "engine/core/system/Log.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLine.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "game/session/GameHelpers.h"
#include "game/shell/Global.h"

#include <algorithm>
#include <cmath>

// Keeps a short list of wrapped lines and draws them with an optional fade. Adding a message
// splits it, drops the oldest lines over the limit and restarts the fade for the whole list; tick
// computes the alpha that render then applies.
MessageViewer::MessageViewer() : width(gameScreenWidth() - 10), font(global ? global->fontMedium : nullptr)
{
    // Negative because y grows upward here: adding the spacing moves one line down.
    lineSpacing = font ? -float(font->fontHeight) : 0.0f;
}

double MessageViewer::now()
{
    return zeq && zeq->pTimeKeeper ? zeq->pTimeKeeper->getTime() : 0.0;
}

void MessageViewer::addMessage(const UString& text)
{
    // A message may come from another player: it is an argument, never a format.
    ZEQ_LOG(u"> %s", text.c_str());
    if (font) {
        TextParagraph paragraph(font, text, float(width), std::fabs(lineSpacing), MARKUP_OUTSIDE);
        for (auto* line = paragraph.firstLine(); line; line = static_cast<TextLine*>(static_cast<ZeqBase*>(line->next)))
            for (auto* segment = line->firstSegment(); segment;
                 segment = static_cast<TextSegment*>(static_cast<ZeqBase*>(segment->next)))
                lines.push_back(segment->text);
    } else if (!text.empty()) {
        // Without a font nothing can be measured, so the text is kept as one unwrapped line.
        lines.push_back(text);
    }
    // A negative limit counts as zero; otherwise the loop would pop from an empty list.
    while (int(lines.size()) > std::max(maxLines, 0))
        lines.pop_front();
    lastMessageTime = now();
}

void MessageViewer::tick(double time, double dt)
{
    alpha = 1.0f;
    if (fadeTime <= 0.0) return;
    // With fadeTime 5 and a message at 10, fading starts at 14; at 14.25 alpha is 0.75, and from
    // 15 on it is 0.
    const double t0 = lastMessageTime + fadeTime - 1.0;
    const double d = (now() - t0) / ((lastMessageTime + fadeTime) - t0);
    if (d >= 0.0) alpha = float(1.0 - std::min(d, 1.0));
}

void MessageViewer::render()
{
    if (hidden || alpha <= 0.0f || !font) return;
    const uint32_t a = uint32_t(float((uint32_t(color) >> 24) & 0xFFu) * alpha);
    float y = position.y;
    // The position then belongs to the newest line: three lines at spacing -20 start 40 higher and
    // end on it.
    if (growUpward) y -= float(int(lines.size()) - 1) * lineSpacing;
    y = float(int(y));
    for (size_t i = 0; i < lines.size(); ++i) {
        uint32_t c = (uint32_t(color) & 0x00FFFFFFu) | (a << 24);
        if (dimOlder && i + 1 != lines.size()) {
            // Halves red, green and blue but keeps alpha, so older lines darken without fading.
            const uint32_t r = ((c >> 16) & 0xFFu) / 2, g = ((c >> 8) & 0xFFu) / 2, b = (c & 0xFFu) / 2;
            c = (c & 0xFF000000u) | (r << 16) | (g << 8) | b;
        }
        font->drawText(V3(position.x, y, position.z), c, TextAlignFlags(align), lines[i]);
        y += lineSpacing;
    }
}
