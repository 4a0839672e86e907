// Received names lose what shows nothing at their ends, so that a name of blanks and invisible
// characters alone is empty and a blank cannot tell two names apart; names are compared by what
// shows of them.
#include "engine/core/text/ReceivedText.h"

#include <gtest/gtest.h>

namespace receivedtexttest
{

TEST(ReceivedTextTest, NamesLoseTheBlanksAtTheirEnds)
{
    struct Case {
        const char* what;
        UString received;
        UString kept;
    };
    const Case cases[] = {
        {"Hangul fillers alone", u"\u3164\u3164", u""},
        {"the Jamo fillers and the half-width one", u"\u115F\u1160\uFFA0", u""},
        {"the blank Braille pattern", u"\u2800", u""},
        {"spaces of every width", u" \u00A0\u1680\u2000\u2005\u200A\u202F\u205F\u3000", u""},
        {"blanks with a joiner between them", u"\u2800\u200D\u2800", u""},
        {"blanks after a name", u"Ace\u3164\u2800 ", u"Ace"},
        {"blanks before a name", u"\u3000\u115FAce", u"Ace"},
        {"blanks inside stay", u"A\u3164ce", u"A\u3164ce"},
        {"a name with nothing to take", u"\u0645\u06CC\u200C\u0634", u"\u0645\u06CC\u200C\u0634"},
        {"nothing", u"", u""},
        {"the grapheme joiner alone", u"\u034F", u""},
        {"variation selectors", u"\uFE0F\u180B\uFE00\u180F", u""},
        {"a variation selector beyond U+FFFF", u"\U000E0100", u""},
        {"the Khmer inherent vowels", u"\u17B4\u17B5", u""},
        {"musical and shorthand format controls", u"\U0001D173\U0001D17A\U0001BCA0", u""},
        {"unassigned ignorables", u"\uFFF0\u2065\U000E0FFF", u""},
        {"ignorables among blanks and joiners", u"\u3164\u034F \uFE0F\u200D\U000E01EF\u2800", u""},
        {"ignorables before a name", u"\u034F\uFE0FAce", u"Ace"},
        {"ignorables after the blank after a name", u"Ace \U000E0100\u17B4", u"Ace"},
        {"an emoji keeps its presentation selector", u"\u2764\uFE0F\u3000", u"\u2764\uFE0F"},
        {"an ideograph keeps its variation selector", u"\u845B\U000E0100", u"\u845B\U000E0100"},
        {"ignorables inside stay", u"A\u034Fce", u"A\u034Fce"},
        {"a lone half of an ignorable's pair", u"\xDB40", u"\xDB40"},
        {"the halves of a pair the wrong way round", u"\xDD00\xDB40", u"\xDD00\xDB40"},
    };
    for (const Case& c : cases) {
        UString name = c.received;
        trimBlankLooking(name);
        EXPECT_EQ(name, c.kept) << c.what;
    }
}

// Two names are told apart by what shows of them: the invisible characters that a name keeps
// after a character shown are left out, whole pairs included; half a pair shows as U+FFFD.
TEST(ReceivedTextTest, TheShownFormLeavesOutWhatShowsNothing)
{
    struct Case {
        const char* what;
        UString name;
        UString shown;
    };
    const Case cases[] = {
        {"a plain name", u"Ace", u"Ace"},
        {"the grapheme joiner and a presentation selector", u"A\u034Fce\uFE0F", u"Ace"},
        {"the Khmer and Mongolian ignorables", u"Ace\u17B4\u17B5\u180B\u180F", u"Ace"},
        {"ignorables beyond U+FFFF", u"Ace\U0001D173\U000E0100\U000E01EF", u"Ace"},
        {"the joiners", u"\u0645\u200C\u0634\u200D", u"\u0645\u0634"},
        {"blanks show", u"A\u3000ce ", u"A\u3000ce "},
        {"an emoji beyond U+FFFF stays whole", u"\U0001F600\uFE0F", u"\U0001F600"},
        {"half of an ignorable's pair", u"Ace\xDB40", u"Ace\xDB40"},
        {"nothing shown", u"\uFE0F\U000E0100", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shownForm(c.name), c.shown) << c.what;
}

} // namespace receivedtexttest
