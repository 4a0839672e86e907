// Wide formatting and UTF-8 conversion.
#include "engine/core/text/UString.h"

#include <gtest/gtest.h>

// Checks the wide string helpers: printf-like formatting, UTF-8 conversion both ways, scanf-like
// reading, number parsing, and editing. Most tests run a table of inputs and compare whole
// results, so a new case is usually a new row. Text is held in UTF-16 units, so a character beyond
// U+FFFF counts as two units and must not be cut in half.
TEST(UStringTest, FormatsWideStringsAndNumbers)
{
    EXPECT_EQ(formatString(u"%s=%s", u"a", u"b"), u"a=b");
    EXPECT_EQ(formatString(u"%d %u %x %08x", -5, 7u, 255u, 0xabcu), u"-5 7 ff 00000abc");
    // %I64d and %lld both read a 64-bit argument; 1234567890123 would not survive being read as 32
    // bits.
    EXPECT_EQ(formatString(u"%I64d|%lld|%.3lf|%c|%%", 1234567890123LL, -1LL, 1.5, u'Z'), u"1234567890123|-1|1.500|Z|%");
    EXPECT_EQ(formatString(u"%-4s|%4s", u"ab", u"cd"), u"ab  |  cd");
    // An unknown conversion replaces the whole result with this marker.
    EXPECT_EQ(formatString(u"%q"), u"<XXX>");
}

TEST(UStringTest, ConvertsUtf8BothWays)
{
    // C3 gives the bits 00011 and A9 the bits 101001, together 0xE9.
    EXPECT_EQ(utf8ToWide("\xC3\xA9"), u"\u00E9");
    EXPECT_EQ(utf8ToWide("\xE2\x82\xAC"), u"\u20AC");
    EXPECT_EQ(wideToUtf8(u"\u20AC"), "\xE2\x82\xAC");
}

// A bad sequence costs one U+FFFD for as long as it could still have become valid: E2 82 at the
// end gives one. ED A0 80 gives three, because A0 may not follow ED and neither A0 nor 80 can
// start a character. The exception is an encoded high surrogate directly followed by an encoded
// low one: ED A0 BD ED B8 80 reads as D83D DE00, which is U+1F600.
TEST(UStringTest, BrokenUtf8ReadsAsOneReplacementPerMaximalInvalidPart)
{
    const struct {
        const char* what;
        // A std::string with a given length can carry the zero byte of the last row. Some literals
        // are split because a hex escape would swallow a following b, c or d as a further digit.
        std::string bytes;
        UString wide;
    } rows[] = {
        {"valid up to the last code point", "\x7F\xDF\xBF\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
         u"\u007F\u07FF\uD7FF\uE000\uFFFF\U0010FFFF"},
        {"four bytes make a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a stray continuation byte", "\x41\x80", u"A\uFFFD"},
        {"a sequence cut off by the end", "\xE2\x82", u"\uFFFD"},
        {"a sequence cut off by a letter", "\xF0\x9F\x98z", u"\uFFFDz"},
        {"an encoded surrogate and bytes that start nothing", "S\xED\xA0\x80T\xFF\xFEU",
         u"S\uFFFD\uFFFD\uFFFDT\uFFFD\uFFFDU"},
        {"a pair of encoded surrogates, as earlier builds saved names", "\xED\xA0\xBD\xED\xB8\x80", u"\U0001F600"},
        {"encoded surrogates in the wrong order", "\xED\xB8\x80\xED\xA0\xBD", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"an encoded high surrogate before a letter", "\xED\xA0\xBDz\xED\xB8\x80",
         u"\uFFFD\uFFFD\uFFFDz\uFFFD\uFFFD\uFFFD"},
        {"overlong forms", "\xC0\x80|\xC1\xBF|\xE0\x9F\xBF|\xF0\x8F\xBF\xBF",
         u"\uFFFD\uFFFD|\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80|\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"starts of sequences one after the other",
         "a\xF1\x80\x80\xE1\x80\xC2"
         "b\x80"
         "c\x80\xBF"
         "d",
         u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
        {"a zero byte is a character", std::string("a\0b", 3), UString(u"a\0b", 3)},
    };
    for (const auto& row : rows)
        EXPECT_EQ(utf8ToWide(row.bytes), row.wide) << row.what;
}

TEST(UStringTest, WideTextWritesAsValidUtf8)
{
    const struct {
        const char* what;
        UString wide;
        std::string bytes;
    } rows[] = {
        {"the basic plane as before", u"a\u00E9\u20AC\uFFFF", "a\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBF"},
        {"a pair as four bytes", u"\U0001F600\U0010FFFF", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        {"a lone first half", UString(u"x\xD800y", 3), "x\xEF\xBF\xBDy"},
        {"a lone second half", UString(u"\xDC00", 1), "\xEF\xBF\xBD"},
        {"halves in the wrong order", UString(u"\xDE00\xD83D", 2), "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a first half at the end", UString(u"\xD83D", 1), "\xEF\xBF\xBD"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(wideToUtf8(row.wide), row.bytes) << row.what;
        // The length must follow the same rules as the conversion: a pair counts four bytes, a
        // lone half the three bytes of U+FFFD.
        EXPECT_EQ(utf8Length(row.wide), row.bytes.size()) << row.what;
    }
    // Valid text comes back as it was.
    const UString valid = u"KZ5 \u00E9\u20AC\U0001F600\U00010000\uFFFD";
    // This holds for valid text alone; a lone half would come back as U+FFFD.
    EXPECT_EQ(utf8ToWide(wideToUtf8(valid)), valid);
}

TEST(UStringTest, LerpsColourChannels)
{
    // Half of 255 is 127.5, cut to 0x7F and not rounded up to 0x80, in the top byte as in the
    // others.
    EXPECT_EQ(lerpColor(0.5f, 0x00000000u, 0xFFFFFFFFu), 0x7F7F7F7Fu);
}

TEST(UStringTest, ScansByScanfRules)
{
    int n = -1;
    // The result is the number of values stored.
    EXPECT_EQ(scanString(u"debug 5", u"debug %d", &n), 1);
    EXPECT_EQ(n, 5);
    n = -1;
    // The blank in the format matches nothing here, %d then meets the x and fails: 0 values, and n
    // keeps what it had.
    EXPECT_EQ(scanString(u"debugx 5", u"debug %d", &n), 0);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(scanString(u"debug5", u"debug %d", &n), 1); // a blank in the format matches none too
    EXPECT_EQ(n, 5);
    // Input that ends before the first conversion gives -1, which callers can tell from the 0 of a
    // mismatch.
    EXPECT_EQ(scanString(u"", u"%d", &n), -1);
    EXPECT_EQ(scanString(u"debug ", u"debug %d", &n), -1);

    double d = 0;
    int i = 0;
    UString word;
    EXPECT_EQ(scanString(u"fps 59.94 x12 name", u"fps %lf x%d %s", &d, &i, &word), 3);
    EXPECT_DOUBLE_EQ(d, 59.94);
    EXPECT_EQ(i, 12);
    EXPECT_EQ(word, u"name");

    unsigned x = 0;
    long long big = 0;
    float f = 0;
    // %x accepts the 0x prefix, and -9000000000 needs the 64 bits that %I64d stores. Each pointer
    // must match the width its conversion writes.
    EXPECT_EQ(scanString(u"0x1F -9000000000 2.5e3", u"%x %I64d %f", &x, &big, &f), 3);
    EXPECT_EQ(x, 0x1Fu);
    EXPECT_EQ(big, -9000000000LL);
    EXPECT_FLOAT_EQ(f, 2500.0f);

    int a = 0, b = 0, consumed = 0;
    EXPECT_EQ(scanString(u"12345", u"%2d%d%n", &a, &b, &consumed), 2); // width, and %n counts nothing
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 345);
    EXPECT_EQ(consumed, 5);
    // %*d reads the 7 but neither stores nor counts it, so the 8 goes to a and the result is 1.
    EXPECT_EQ(scanString(u"7 8", u"%*d %d", &a), 1);
    EXPECT_EQ(a, 8);

    UString key, value;
    // The first set stops before the equals sign, which the format then has to match itself; the
    // second runs to a line end and so keeps the blank that %s would stop at.
    EXPECT_EQ(scanString(u"name=Ann Lee", u"%[^=]=%[^\n]", &key, &value), 2);
    EXPECT_EQ(key, u"name");
    EXPECT_EQ(value, u"Ann Lee");
    UChar c[2] = {};
    EXPECT_EQ(scanString(u" Z", u"%c", c), 1); // %c does not skip blanks
    EXPECT_EQ(c[0], u' ');
}

// Both parsers take the longest number at the start and ignore the rest. For "+12e1" parseInt
// stops at the e and gives 12, while parseDouble reads the exponent and gives 120; in "1e" the
// exponent has no digits, so the value stays 1.
TEST(UStringTest, ParsesNumbersOrZero)
{
    struct Row {
        const char16_t* text;
        int i;
        double d;
    } rows[] = {
        {u"42", 42, 42.0}, {u"  -7 apples", -7, -7.0}, {u"3.75", 3, 3.75}, {u"abc", 0, 0.0},
        {u"", 0, 0.0},     {u"+12e1", 12, 120.0},      {u"1e", 1, 1.0},    {u".5", 0, 0.5},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(parseInt(row.text), row.i) << N(row.text);
        EXPECT_DOUBLE_EQ(parseDouble(row.text), row.d) << N(row.text);
    }
}

TEST(UStringTest, EditsAndSplitsText)
{
    EXPECT_EQ(extractFileName(u"a/b\\c.txt"), u"c.txt");
    EXPECT_EQ(extractFileName(u"abc"), u"abc");
    // A line end closes a line and does not open another, so "a\n" is one line while "a\n\n" is
    // two, the second empty. The \r before \n is dropped.
    EXPECT_EQ(splitLines(u"a\r\nb\n"), (std::vector<UString>{u"a", u"b"}));
    EXPECT_EQ(splitLines(u"a\n\n"), (std::vector<UString>{u"a", u""}));
    EXPECT_EQ(splitLines(u"a\n"), (std::vector<UString>{u"a"}));
    EXPECT_EQ(splitLines(u"a\nb"), (std::vector<UString>{u"a", u"b"}));

    UString t = u" \t \t ";
    trimWhitespace(t);
    EXPECT_EQ(t, u"");
    t = u"\r\n x y \n";
    trimWhitespace(t);
    EXPECT_EQ(t, u"x y");

    // The replacement contains the text searched for, so searching the inserted copies again would
    // never end; three letters become six.
    t = u"aaa";
    replaceAll(t, u"a", u"aa"); // scanning goes on after each inserted copy
    EXPECT_EQ(t, u"aaaaaa");
    t = u"abc";
    toUpperCase(t);
    EXPECT_EQ(t, u"ABC");
}

// A text line typed into one unit at a time, as the keyboard brings a character beyond U+FFFF (two
// units): Backspace ("\b" here) takes a whole character, and the line's maximum never cuts one.
TEST(UStringTest, TypesALineUnitByUnitWithoutCuttingACharacter)
{
    const struct Row {
        const char* what;
        const char16_t* before;
        const char16_t* typed;
        // Counts UTF-16 units, not characters: with four units present and a maximum of five, a
        // pair does not fit and neither of its halves may stay.
        size_t maxUnits;
        // At the front each new character goes before the earlier ones, yet the two units of a
        // pair must keep their own order.
        bool bAtFront;
        const char16_t* after;
    } rows[] = {
        {"a pair typed at the end", u"", u"Ace\U0001F600", 16, false, u"Ace\U0001F600"},
        {"Backspace after a pair", u"", u"Ace\U0001F600\b", 16, false, u"Ace"},
        {"Backspace after a plain character", u"ab", u"\b", 16, false, u"a"},
        {"Backspace on an empty line", u"", u"\b", 16, false, u""},
        {"Backspace after half a pair", u"ab\xD83D", u"\b", 16, false, u"ab"},
        {"room for one unit: no pair", u"abcd", u"\U0001F600", 5, false, u"abcd"},
        {"room for two: the pair", u"abc", u"\U0001F600", 5, false, u"abc\U0001F600"},
        {"full: nothing", u"abcde", u"fg", 5, false, u"abcde"},
        {"a stray second unit", u"ab", u"\xDE00", 5, false, u"ab"},
        {"a first unit that waits in vain", u"ab",
         u"\xD83D"
         u"c",
         5, false, u"abc"},
        {"pairs typed at the front", u"ab", u"\U0001F600\U0001F601", 8, true, u"\U0001F601\U0001F600ab"},
        {"Backspace at the front", u"\U0001F600ab", u"\b", 8, true, u"ab"},
        {"room for one unit at the front: no pair", u"abcd", u"\U0001F600", 5, true, u"abcd"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        UString text = row.before;
        // A pair arrives in two calls, with the text as it stands after the first unit handed to
        // the second.
        for (const char16_t* c = row.typed; *c; ++c) {
            if (*c == u'\b')
                eraseTextCharacter(text, row.bAtFront);
            else
                typeTextUnit(text, *c, row.maxUnits, row.bAtFront);
        }
        EXPECT_EQ(wideToUtf8(text), wideToUtf8(row.after));
        // The UTF-8 comparison above cannot tell a lone half from U+FFFD, as both write EF BF BD;
        // comparing the units can.
        EXPECT_EQ(text, UString(row.after));
    }
}

TEST(UStringTest, FormatsLongResultsAndTheTimingFormats)
{
    EXPECT_EQ(formatString(u"%lu|%ld|%.6lf|%08X", 4000000000UL, -3L, 0.5, 0xBEEFu), u"4000000000|-3|0.500000|0000BEEF");
    EXPECT_EQ(formatString(u"%.9lf%%", 0.25), u"0.250000000%");
    UString longText(70000, u'x');
    // A result that grows too long gives the same marker as an unknown conversion, not a shortened
    // text.
    EXPECT_EQ(formatString(u"%s", longText.c_str()), u"<XXX>");
}
