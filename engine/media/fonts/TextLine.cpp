// Colour runs of a line and word wrap of a paragraph.
#include "engine/media/fonts/TextLine.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/language/Language.h"
#include "engine/media/fonts/FontQuad.h"

#include <algorithm>

// Breaks a paragraph into lines at spaces and '|', and each line into segments at its colour
// codes. The paragraph chooses a break from measured widths and builds a line from the text up to
// it; the line builds its segments, adds up their widths and hands its end colour to the next
// line. All of this happens in the constructors, and the result is the child lists. Segment widths
// include the last letter spacing, so that neighbouring runs join up.
TextSegment::TextSegment(FontQuad* font, UColor colour_, const UString& text_) : text(text_), colour(colour_)
{
    width = font->measureText(true, nullptr, 0, text).width;
}

TextLine::TextLine(FontQuad* font, UColor colour, const UString& text, MarkupSource source)
{
    if (text.empty()) {
        addChild(new TextSegment(font, colour, text));
    } else {
        size_t pos = 0;
        while (pos < text.size()) {
            const size_t separator = text.find(MARKUP_SEPARATOR, pos);
            const size_t end = separator == UString::npos ? text.size() : separator;
            // Codes at the start of a line or next to each other leave no text between them and
            // make no empty segment.
            if (end > pos) addChild(new TextSegment(font, colour, text.substr(pos, end - pos)));
            if (separator == UString::npos) break;
            const MarkupCode code = readMarkupCode(text, separator + 1, source);
            if (code.bParsed) {
                colour = code.colour;
            } else if (source == MARKUP_OWN && code.bComplete) {
                const UString codeText = text.substr(separator + 1, code.length);
                ZEQ_ERROR(u"Couldn't extract markup from line '%s'", codeText.c_str());
            }
            // An outside text's broken code stays visible; a cut-off code of our own is dropped
            // and the colour kept.
            pos = separator + 1 + code.length;
        }
    }
    for (BasicLink* s = firstChild; s; s = s->next)
        width += static_cast<TextSegment*>(s)->width;
    // Includes a code after the last run, so its colour still reaches the next line.
    endColour = colour;
}

TextParagraph::TextParagraph(FontQuad* font, const UString& text, float maxWidth, float lineHeight_,
                             MarkupSource source)
    : lineHeight(lineHeight_ < 0.0f ? static_cast<float>(font->fontHeight) : lineHeight_)
{
    if (text.empty()) {
        addChild(new TextLine(font, MARKUP_DEFAULT_COLOUR, text, source));
        return;
    }
    const bool bRightToLeft = zeq && zeq->pLanguage && zeq->pLanguage->rightToLeft;
    // The added space is the break that ends the last line. Both wrappers drop the character at a
    // break, so without it the text would lose a real character.
    if (bRightToLeft)
        wrapRightToLeft(font, u" " + text, maxWidth, source);
    else
        wrapLeftToRight(font, text + u" ", maxWidth, source);

    int lines = 0;
    for (BasicLink* l = firstChild; l; l = l->next) {
        width = std::max(width, static_cast<TextLine*>(l)->width);
        ++lines;
    }
    // The last line counts with the font height only: 3 lines of 20 in a font of 16 give 60 - 4 =
    // 56.
    height = static_cast<float>(lines) * lineHeight - (lineHeight - static_cast<float>(font->fontHeight));
}

UColor TextParagraph::addLine(FontQuad* font, UColor colour, const UString& text, MarkupSource source)
{
    auto* line = new TextLine(font, colour, text, source);
    addChild(line);
    return line->endColour;
}

// Tries ever longer pieces from the start and cuts at the last break that fits. If "one two" fits
// but "one two three" does not, the line is "one two" and "three " is left for the next round.
void TextParagraph::wrapLeftToRight(FontQuad* font, UString text, float maxWidth, MarkupSource source)
{
    UColor colour = MARKUP_DEFAULT_COLOUR;
    while (!text.empty()) {
        size_t lastFit = UString::npos;
        size_t n = UString::npos;
        for (;;) {
            const size_t from = n == UString::npos ? 0 : n + 1;
            const size_t pipe = text.find(u'|', from);
            const size_t space = text.find(u' ', from);
            if (pipe == UString::npos && space == UString::npos) {
                n = text.size() - 1;
                break;
            }
            const size_t candidate = std::min(pipe, space);
            const bool bForced = pipe < space;
            const float pieceWidth = font->measureMarkup(text.substr(0, candidate), source).width;
            if (pieceWidth > maxWidth) {
                // A first word wider than maxWidth gets a line of its own and overhangs. A fit at
                // 0 is passed over, as it would give an empty line.
                n = lastFit != UString::npos && lastFit > 0 ? lastFit : candidate;
                break;
            }
            n = candidate;
            if (bForced) break;
            lastFit = candidate;
        }
        colour = addLine(font, colour, text.substr(0, n), source);
        text.erase(0, n + 1);
    }
}

// Mirrors the left-to-right wrap: in " three two one", if only "two one" fits, n is 6, the line is
// the text after it and " three" remains.
void TextParagraph::wrapRightToLeft(FontQuad* font, UString text, float maxWidth, MarkupSource source)
{
    // The text is stored in display order: lines are taken from its end.
    UColor colour = MARKUP_DEFAULT_COLOUR;
    while (!text.empty()) {
        size_t lastFit = UString::npos;
        size_t n = UString::npos;
        for (;;) {
            size_t candidate = UString::npos;
            bool bForced = false;
            // At n 0 there is nothing further left to search; n - 1 would wrap round and start
            // again from the end.
            if (n != 0) {
                const size_t from = n == UString::npos ? UString::npos : n - 1;
                const size_t pipe = text.rfind(u'|', from);
                const size_t space = text.rfind(u' ', from);
                if (pipe != UString::npos && (space == UString::npos || pipe > space)) {
                    candidate = pipe;
                    bForced = true;
                } else {
                    candidate = space;
                }
            }
            if (candidate == UString::npos) {
                // The rest becomes the last line, and the character dropped at 0 is the added
                // space.
                n = 0;
                break;
            }
            const float pieceWidth = font->measureMarkup(text.substr(candidate + 1), source).width;
            if (pieceWidth > maxWidth) {
                n = lastFit != UString::npos && lastFit > 0 ? lastFit : candidate;
                break;
            }
            n = candidate;
            if (bForced) break;
            lastFit = candidate;
        }
        colour = addLine(font, colour, text.substr(n + 1), source);
        text.erase(n);
    }
}
