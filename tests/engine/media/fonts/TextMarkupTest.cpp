// Colour codes in our own and in outside texts, and the cleaning of received strings.
#include "engine/media/fonts/TextMarkup.h"

#include <gtest/gtest.h>

// Runs the colour code reader and the string cleaner on tables of input, with no engine or font
// behind them. The reader is given a text, the position just after the 0x1E and the source of the
// text; it reports a colour and how many characters the code takes up. The source decides how
// strict it is, so several inputs appear once for each source with different results. The cleaner
// is checked by comparing whole strings, which shows what it keeps as well as what it removes.
TEST(TextMarkupTest, CodesBecomeOpaqueColoursOrTheDefaultMarker)
{
    struct Row {
        const char16_t* text;
        MarkupSource source;
        bool bParsed;
        UColor colour;
        // Characters taken up after the 0x1E. It is independent of bParsed: a broken code of our
        // own still takes 8, while a broken outside one takes 0 and so remains text.
        size_t length;
    };
    const Row rows[] = {
        {u"{ffff00}rest", MARKUP_OWN, true, 0xFFFFFF00u, 8},
        {u"{abcdef}", MARKUP_OWN, true, 0xFFABCDEFu, 8},
        {u"{000001}", MARKUP_OWN, true, MARKUP_DEFAULT_COLOUR, 8},
        {u"{ABCDEF}", MARKUP_OUTSIDE, true, 0xFFABCDEFu, 8},
        {u"{000001}x", MARKUP_OUTSIDE, true, MARKUP_DEFAULT_COLOUR, 8},
        // Our own texts are read like "{%08x}": a prefix of digits is enough.
        {u"{12zzzz}", MARKUP_OWN, true, 0xFF000012u, 8},
        {u"{zzzzzz}", MARKUP_OWN, false, 0, 8},
        // A cut-off code of our own is consumed whatever is left of it.
        {u"{ff", MARKUP_OWN, true, 0xFF0000FFu, 3},
        {u"", MARKUP_OWN, false, 0, 0},
        // Outside texts: only the exact form is markup; anything else stays text.
        {u"{12zzzz}", MARKUP_OUTSIDE, false, 0, 0},
        {u"xyz", MARKUP_OUTSIDE, false, 0, 0},
        {u"{ffff00", MARKUP_OUTSIDE, false, 0, 0},
        {u"ffff00}}", MARKUP_OUTSIDE, false, 0, 0},
        {u"", MARKUP_OUTSIDE, false, 0, 0},
    };
    for (const Row& r : rows) {
        const MarkupCode code = readMarkupCode(r.text, 0, r.source);
        SCOPED_TRACE(wideToUtf8(r.text));
        EXPECT_EQ(code.bParsed, r.bParsed);
        // Rows that do not parse carry 0 only to fill the column, so their colour is not compared.
        if (r.bParsed) {
            EXPECT_EQ(code.colour, r.colour);
        }
        EXPECT_EQ(code.length, r.length);
    }
}

TEST(TextMarkupTest, LookAheadStopsAtTheEndOfTheText)
{
    const UString text = u"ab\x1E{ff";
    // Position 3 is the brace. Only three of the eight characters are there, so the code is
    // incomplete and its length stops at 3; position 6 is the end of the text and 99 lies beyond
    // it.
    const MarkupCode own = readMarkupCode(text, 3, MARKUP_OWN);
    EXPECT_FALSE(own.bComplete);
    EXPECT_EQ(own.length, 3u);
    EXPECT_EQ(readMarkupCode(text, 6, MARKUP_OWN).length, 0u);
    EXPECT_EQ(readMarkupCode(text, 99, MARKUP_OUTSIDE).length, 0u);
}

TEST(TextMarkupTest, ReceivedTextsLoseTheirControlCharacters)
{
    // Losing the 0x1E turns "{f}" into ordinary text. The bar stays, so a cleaned string can still
    // force a line break.
    const char16_t received[] = {u'N', 0x1E, u'{', u'f', u'}', 0x01, 0x0D, 0x0A, 0x7F, 0x85, u'|', 0x00E9, 0x20AC, 0};
    EXPECT_EQ(stripControlCharacters(received), u"N{f}|\u00e9\u20ac");
    EXPECT_EQ(stripControlCharacters(u""), u"");
}

TEST(TextMarkupTest, ReceivedTextsLoseTerminalAndDirectionControls)
{
    struct Case {
        // Printed on failure, since many of these strings differ only in characters that cannot be
        // seen.
        const char* what;
        UString received;
        UString kept;
    };
    const Case cases[] = {
        {"the terminal's one-unit escape", u"a\u009B31mb", u"a31mb"},
        {"the ends of the C1 range", u"\u007F\u0080x\u009F\u00A0", u"x\u00A0"},
        {"embeddings and overrides", u"\u202Aa\u202Bb\u202Cc\u202Dd\u202Ee", u"abcde"},
        {"isolates", u"\u2066f\u2067g\u2068h\u2069i", u"fghi"},
        {"direction marks", u"a\u200Eb\u200Fc\u061Cd", u"abcd"},
        {"zero-width characters", u"\u200Bz\u200Cw\u200Dj\u2060\u2061\u2062\u2063\u2064x\uFEFF", u"zwjx"},
        {"other invisible format characters", u"s\u00ADo\u180Ef\u2028t\u2029\u2065\u206A\u206F\uFFF9\uFFFA\uFFFB",
         u"soft"},
        {"tags, as surrogate pairs", u"t\U000E0001a\U000E0041g\U000E007F", u"tag"},
        {"their neighbours stay",
         u"\u00AC\u00AE\u061B\u061D\u180D\u200A\u2010\u2027\u202F\u205F\u2070\uFE0F\uFEFE\uFFF8\uFFFC"
         u"\U000E0080\U000E0100\U0001F600",
         u"\u00AC\u00AE\u061B\u061D\u180D\u200A\u2010\u2027\u202F\u205F\u2070\uFE0F\uFEFE\uFFF8\uFFFC"
         u"\U000E0080\U000E0100\U0001F600"},
        {"a name that reads backwards", u"evil\u202Egnp.exe", u"evilgnp.exe"},
        {"a name that looks like another", u"Ace\u200B\u200E", u"Ace"},
        {"a Persian name keeps its non-joiner", u"\u0645\u06CC\u200C\u0634\u0648\u062F",
         u"\u0645\u06CC\u200C\u0634\u0648\u062F"},
        {"a Devanagari half form keeps its joiner", u"\u0915\u094D\u200D\u0937", u"\u0915\u094D\u200D\u0937"},
        {"an emoji family keeps its joiners", u"\U0001F468\u200D\U0001F469\u200D\U0001F467",
         u"\U0001F468\u200D\U0001F469\u200D\U0001F467"},
        {"an emoji with its presentation selector", u"\u2764\uFE0F\u200D\U0001F525", u"\u2764\uFE0F\u200D\U0001F525"},
        {"joiners at the ends, beside ASCII or beside what goes",
         u"\u200DAce\u200C\u200D\u0645\u200D\u200B\u06CC\u200C", u"Ace\u0645\u06CC"},
        {"of joiners in a row, the last", u"\u0645\u200C\u200D\u200C\u06CC", u"\u0645\u200C\u06CC"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stripControlCharacters(c.received), c.kept) << c.what;
}
