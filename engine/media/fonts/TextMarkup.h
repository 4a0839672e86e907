// Colour markup inside texts, and the cleaning of texts that come from outside. A text may hold
// U+001E followed by an 8-character code "{RRGGBB}" that sets the colour of what follows; the
// code "{000001}" returns to the colour of whoever draws the text.
//
// Our own texts follow the rule strictly: a complete code that does not parse is a broken text
// and fatal where it is laid out. A text that came from outside (chat, player names, server
// messages) never ends the program: a code that is not exactly "{" six hex digits "}" is shown
// as plain text, and such texts lose their control characters when received.
#pragma once

#include "engine/core/text/UColor.h"
#include "engine/core/text/UString.h"

#include <cstddef>
#include <string_view>

constexpr char16_t MARKUP_SEPARATOR = u'\x1E';
// Characters of a colour code after the separator.
constexpr size_t MARKUP_CODE_LENGTH = 8;
// The colour value of the code "{000001}": the drawing owner's own colour.
constexpr UColor MARKUP_DEFAULT_COLOUR = 1;

// Where a text came from, which decides how a broken colour code is treated.
enum MarkupSource {
    MARKUP_OWN,     // our own texts: the text table, formatted captions
    MARKUP_OUTSIDE, // anything a player, a peer or a server wrote
};

// The colour code that follows a separator.
struct MarkupCode {
    // The code parsed and `colour` holds it.
    bool bParsed = false;
    UColor colour = 0;
    // Characters after the separator that belong to the code and are not shown; for an outside
    // text whose code does not parse this is 0 and what follows is shown as it is.
    size_t length = 0;
    // The full 8 characters were present.
    bool bComplete = false;
};

// Reads the code starting at `start` (the character after a separator); never looks past the
// end of the text or past the code's 8 characters.
MarkupCode readMarkupCode(std::u16string_view text, size_t start, MarkupSource source);

// The colour of a parsed code value: 1 stays the default-colour marker, anything else becomes
// opaque.
UColor markupColour(uint32_t value);

// The text without its control characters (U+0000 to U+001F and U+007F to U+009F) and its
// invisible direction, zero-width and other format characters (ReceivedText.h lists them, and
// where the joiners stay): what a received string must be reduced to before it is stored or shown,
// so that it cannot carry markup, line controls, terminal escapes, a reversal of the text around it
// or an invisible difference between names of plain letters.
UString stripControlCharacters(std::u16string_view text);
