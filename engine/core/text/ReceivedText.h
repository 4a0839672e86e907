// What text received from outside (a peer, a server's reply, a file the player's data folder holds)
// is reduced to before it is stored, shown or logged. The text layer declares it too
// (TextMarkup.h), for the screens that show such text.
#pragma once

#include "engine/core/text/UString.h"

#include <string_view>

// The text without its control characters (U+0000 to U+001F, which take in the colour separator
// U+001E, and U+007F to U+009F, which take in the terminal's U+009B) and without the invisible
// characters that steer the text around them: the direction marks (U+200E, U+200F, U+061C), the
// bidirectional embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069), the
// zero-width space (U+200B), U+2060 to U+2064, U+FEFF, the soft hyphen (U+00AD), U+180E, the line
// and paragraph separators (U+2028, U+2029), the rest of U+2060 to U+206F, the annotation marks
// (U+FFF9 to U+FFFB) and the tags (U+E0000 to U+E007F). The zero-width non-joiner and joiner
// (U+200C, U+200D), which Persian and Indic names and emoji sequences need, stay where they stand
// between two characters outside ASCII (of several in a row, the last); elsewhere they go. So
// the text can carry no markup, line control, terminal escape, reversal of the text around it or
// invisible difference between two names of plain letters that look alike.
UString stripControlCharacters(std::u16string_view text);

// Takes the characters that show nothing from both ends of a received name: the spaces of every
// width (U+0020, U+00A0, U+1680, U+2000 to U+200A, U+202F, U+205F, U+3000), the Hangul fillers
// (U+115F, U+1160, U+3164, U+FFA0), the blank Braille pattern (U+2800) and the joiners left beside
// them, and the default-ignorable characters (the variation selectors, U+034F and the like) before
// the first character shown or after a blank past the last one. Those right after a character
// shown stay: they pick its form. A name made only of such characters becomes empty, and one cannot
// pass for another by a blank at its end.
void trimBlankLooking(UString& text);

// The text as it shows, for telling two names apart: without the default-ignorable characters that
// trimBlankLooking knows (the variation selectors, the joiners, U+034F, the Khmer inherent vowels,
// the musical format controls and the rest of Unicode's set), which a name keeps after a character
// shown but which show nothing of their own. Names whose shown forms are equal look alike.
UString shownForm(std::u16string_view text);

// At most `maxUnits` UTF-16 units of the text, cut between whole characters, with "..." after a
// cut: for a line that quotes a text from outside, so that the line stays short.
UString cutForLine(std::u16string_view text, size_t maxUnits);
