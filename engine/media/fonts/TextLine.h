// Texts laid out for drawing: a line split at its colour codes into runs (`TextSegment`), and a
// text word-wrapped into lines (`TextParagraph`), left to right or, for right-to-left languages,
// right to left. Spaces and "|" are the break points; "|" forces a break. The objects are built
// completely by their constructors; a paragraph owns its lines and a line its segments.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/UColor.h"
#include "engine/core/text/UString.h"
#include "engine/media/fonts/TextMarkup.h"

class FontQuad;

// One run of a line in one colour; `colour` may be the default marker 1.
class TextSegment : public ZeqBase
{
public:
    TextSegment(FontQuad* font, UColor colour, const UString& text);

    UString text;
    // Scaled, with the last letter spacing.
    float width = 0.0f;
    UColor colour;
};

class TextLine : public ZeqBase
{
public:
    // A broken colour code in our own text is fatal; in an outside text it is shown as text.
    TextLine(FontQuad* font, UColor startColour, const UString& text, MarkupSource source = MARKUP_OWN);

    TextSegment* firstSegment() const { return static_cast<TextSegment*>(firstChild); }

    float width = 0.0f;
    // The colour in effect at the end of the line; the next line starts with it.
    UColor endColour = MARKUP_DEFAULT_COLOUR;
};

class TextParagraph : public ZeqBase
{
public:
    // A negative line height means the font's height. The maximum width is compared with raw,
    // unscaled widths.
    TextParagraph(FontQuad* font, const UString& text, float maxWidth, float lineHeight,
                  MarkupSource source = MARKUP_OWN);

    TextLine* firstLine() const { return static_cast<TextLine*>(firstChild); }

    float width = 0.0f;
    float height = 0.0f;
    float lineHeight = 0.0f;

private:
    void wrapLeftToRight(FontQuad* font, UString text, float maxWidth, MarkupSource source);
    void wrapRightToLeft(FontQuad* font, UString text, float maxWidth, MarkupSource source);
    UColor addLine(FontQuad* font, UColor colour, const UString& text, MarkupSource source);
};
