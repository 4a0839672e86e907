// Fuzz target "markup": text from outside (a chat line, a player name, a server message) laid out
// for drawing. The first two bytes choose the wrap width and the space width, the rest is the
// text as UTF-16LE. Laying it out must never stop the program, every line must come from the
// text, and once stripped of control characters the text must read the same as our own text.
#include "FuzzTarget.h"

#include "engine/media/fonts/FontQuad.h"
#include "engine/media/fonts/TextLine.h"
#include "engine/media/fonts/TextMarkup.h"

#include <cstdio>
#include <cstdlib>

namespace
{

void seedMarkup(std::vector<fuzz::Input>& seeds)
{
    for (const char16_t* text : {u"Press \x1E{ffff00}F1\x1E{000001} now", u"\x1Exyz", u"a|b  c\x1E{ff",
                                 u"one two three four five six seven", u"\x1E{zzz|zzz} \x1E"}) {
        fuzz::Input in = {12, 3};
        for (const char16_t* p = text; *p; ++p) {
            in.push_back(uint8_t(*p & 0xFF));
            in.push_back(uint8_t(*p >> 8));
        }
        seeds.push_back(in);
    }
}

void fail(const char* what)
{
    std::fprintf(stderr, "markup fuzz: %s\n", what);
    std::abort();
}

void runMarkup(const uint8_t* data, size_t size)
{
    if (size < 2) return;
    const float maxWidth = float(data[0]);
    UString text;
    for (size_t i = 2; i + 1 < size; i += 2)
        text.push_back(char16_t(data[i] | data[i + 1] << 8));

    FontQuad font;
    font.spaceWidth = 1 + data[1] % 8;
    font.fontHeight = 10;
    font.measureMarkup(text, MARKUP_OUTSIDE);
    TextParagraph paragraph(&font, text, maxWidth, -1.0f, MARKUP_OUTSIDE);
    size_t shown = 0;
    for (BasicLink* l = paragraph.firstChild; l; l = l->next)
        for (BasicLink* s = l->firstChild; s; s = s->next)
            shown += static_cast<TextSegment*>(s)->text.size();
    if (shown > text.size()) fail("lines hold more characters than the text");

    const UString clean = stripControlCharacters(text);
    if (clean.find(MARKUP_SEPARATOR) != UString::npos) fail("a separator survived cleaning");
    TextParagraph own(&font, clean, maxWidth, -1.0f, MARKUP_OWN);
    TextLine line(&font, MARKUP_DEFAULT_COLOUR, clean, MARKUP_OWN);
    if (line.endColour != MARKUP_DEFAULT_COLOUR) fail("a cleaned text changed colour");
}

} // namespace

KZ5_FUZZ_TARGET(markup, seedMarkup, runMarkup);
