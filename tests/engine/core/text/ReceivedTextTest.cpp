// Received names lose what shows nothing at their ends, so that a name of blanks alone is empty
// and a blank cannot tell two names apart.
#include "engine/core/text/ReceivedText.h"

#include <gtest/gtest.h>

namespace receivedtexttest
{

TEST(ReceivedText, NamesLoseTheBlanksAtTheirEnds)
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
    };
    for (const Case& c : cases) {
        UString name = c.received;
        trimBlankLooking(name);
        EXPECT_EQ(name, c.kept) << c.what;
    }
}

} // namespace receivedtexttest
