// Colour runs and word wrap, on a font without glyphs whose every character advances one
// pixel, so that widths are character counts: the colour codes of our own and of outside texts,
// the break rules in both reading directions, and the paragraph's sizes.
#include "engine/media/fonts/TextLine.h"
#include "engine/language/Language.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/runtime/Zeq.h"
#include "support/TestSupport.h"

#include <memory>
#include <vector>

namespace
{

// Builds a bare engine, a language and a font for each test, lays out short texts and compares the
// result with tables written by hand. Single lines go through TextLine, whose chain of segments
// runs() flattens into pairs of text and colour. Wrapped texts go through TextParagraph, and
// lines() reduces each of its lines to plain text, so the wrap tables say nothing about colour.
// The reading direction comes from the language hung on the engine, so both have to be in place
// before a paragraph is laid out.
class TextLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The language is hung on the engine, so the engine has to exist first; TearDown takes
        // things apart in the opposite order.
        engine = std::make_unique<Zeq>(Zeq::Bare{});
        language = std::make_unique<Language>();
        language->setCurrentLanguage(0);
        engine->pLanguage = language.get();
        font = std::make_unique<FontQuad>();
        // With no glyphs loaded, this is the advance that makes "one two" seven pixels wide.
        font->spaceWidth = 1;
        // Also the line height of a paragraph that is given -1, so three such lines are 48 high.
        font->fontHeight = 16;
    }
    void TearDown() override
    {
        font.reset();
        // The engine holds a plain pointer to the language, so it is cleared before the object
        // goes.
        engine->pLanguage = nullptr;
        language.reset();
        engine.reset();
    }

    struct Run {
        UString text;
        UColor colour;
        bool operator==(const Run&) const = default;
    };

    // Follows next from the first segment. The link has a base type, so the cast relies on the
    // chain holding nothing but TextSegments.
    static std::vector<Run> runs(const TextLine& line)
    {
        std::vector<Run> out;
        for (TextSegment* s = line.firstSegment(); s; s = static_cast<TextSegment*>(s->next))
            out.push_back({s->text, s->colour});
        return out;
    }

    // A line without text still gives an entry, an empty string; that is how the "x||y" row sees
    // the gap between its bars.
    static std::vector<UString> lines(const TextParagraph& p)
    {
        std::vector<UString> out;
        for (TextLine* l = p.firstLine(); l; l = static_cast<TextLine*>(l->next)) {
            UString text;
            for (const Run& r : runs(*l))
                text += r.text;
            out.push_back(text);
        }
        return out;
    }

    std::unique_ptr<Zeq> engine;
    std::unique_ptr<Language> language;
    std::unique_ptr<FontQuad> font;
};

// No code in the tables selects this colour, so a run that shows it has kept the one passed to the
// constructor.
constexpr UColor START = 0xFF123456u;

} // namespace

TEST_F(TextLineTest, ColourCodesSplitALineIntoRuns)
{
    struct Row {
        const char16_t* text;
        std::vector<std::pair<const char16_t*, UColor>> runs;
        // The colour in force after the last code, even when no text follows it: "tail" keeps
        // START but ends on 0xFF00FF00.
        UColor endColour;
    };
    const Row rows[] = {
        {u"Press \x1E{ffff00}F1\x1E{000001} now", {{u"Press ", START}, {u"F1", 0xFFFFFF00u}, {u" now", 1}}, 1},
        {u"\x1E{abcdef}lead", {{u"lead", 0xFFABCDEFu}}, 0xFFABCDEFu},
        {u"tail\x1E{00ff00}", {{u"tail", START}}, 0xFF00FF00u},
        {u"", {{u"", START}}, START},
        {u"\x1E{ff0000}\x1E{0000ff}x", {{u"x", 0xFF0000FFu}}, 0xFF0000FFu},
        // A cut-off code of our own is dropped; what parses of it still counts.
        {u"a\x1E{z", {{u"a", START}}, START},
        {u"a\x1E{ff", {{u"a", START}}, 0xFF0000FFu},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(wideToUtf8(r.text));
        TextLine line(font.get(), START, r.text);
        std::vector<Run> expected;
        float width = 0;
        for (auto [text, colour] : r.runs) {
            expected.push_back({text, colour});
            // Codes add no width: the first row comes to 6 + 2 + 4 = 12.
            width += float(UString(text).size());
        }
        EXPECT_EQ(runs(line), expected);
        EXPECT_EQ(line.endColour, r.endColour);
        EXPECT_FLOAT_EQ(line.width, width);
    }
}

TEST_F(TextLineTest, BrokenCodeInOurOwnTextIsFatal)
{
    // This code has its full eight characters but no hex digit after the brace, which is fatal; a
    // cut-off "{z" at the end of a text is merely dropped.
    EXPECT_FATAL(TextLine(font.get(), START, u"a\x1E{zzzzzz}b"), "Couldn't extract markup from line '{zzzzzz}'");
}

TEST_F(TextLineTest, BrokenCodeInAnOutsideTextIsShownAsText)
{
    struct Row {
        const char16_t* text;
        std::vector<std::pair<const char16_t*, UColor>> runs;
    };
    // The 0x1E itself is never shown, yet it ends the run before it: "a" and "{zzzzzz}b" stay two
    // runs although their colour is the same.
    const Row rows[] = {
        {u"\x1Exyz", {{u"xyz", START}}},
        {u"a\x1E{zzzzzz}b", {{u"a", START}, {u"{zzzzzz}b", START}}},
        {u"cut\x1E{ff", {{u"cut", START}, {u"{ff", START}}},
        {u"end\x1E", {{u"end", START}}},
        {u"ok\x1E{00FF00}go", {{u"ok", START}, {u"go", 0xFF00FF00u}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(wideToUtf8(r.text));
        TextLine line(font.get(), START, r.text, MARKUP_OUTSIDE);
        std::vector<Run> expected;
        for (auto [text, colour] : r.runs)
            expected.push_back({text, colour});
        EXPECT_EQ(runs(line), expected);
    }
}

TEST_F(TextLineTest, WrappingBreaksAtSpacesAndBars)
{
    struct Row {
        const char16_t* text;
        float maxWidth;
        std::vector<UString> lines;
    };
    // A line may fill the width exactly: "one two" is 7 wide and fits into 7. The space at the
    // break belongs to neither line.
    const Row rows[] = {
        {u"a|b", 100, {u"a", u"b"}},
        {u"one two three", 7, {u"one two", u"three"}},
        {u"one two three", 100, {u"one two three"}},
        // An over-long word stays whole on a line of its own.
        {u"tiny enormousword next", 6, {u"tiny", u"enormousword", u"next"}},
        {u"enormousword", 3, {u"enormousword"}},
        // Two spaces: the break falls on the first, and the next line starts with the second.
        {u"ab  cd", 2, {u"ab", u" cd"}},
        {u"ab  cd", 3, {u"ab ", u"cd"}},
        {u"x||y", 100, {u"x", u"", u"y"}},
        // Markup takes no room.
        {u"\x1E{ff0000}abc \x1E{00ff00}def", 7, {u"abc def"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(wideToUtf8(r.text));
        TextParagraph p(font.get(), r.text, r.maxWidth, -1.0f);
        EXPECT_EQ(lines(p), r.lines);
    }
}

TEST_F(TextLineTest, ColourCarriesOverToTheNextLine)
{
    TextParagraph p(font.get(), u"plain \x1E{ff0000}red words|still red", 100, 20);
    std::vector<UString> text = lines(p);
    // Has to stop the test on failure, because the code below follows the link to the second line.
    ASSERT_EQ(text.size(), 2u);
    const TextLine* second = static_cast<TextLine*>(p.firstLine()->next);
    EXPECT_EQ(second->firstSegment()->colour, 0xFFFF0000u);
    EXPECT_EQ(p.firstLine()->firstSegment()->colour, MARKUP_DEFAULT_COLOUR);
}

TEST_F(TextLineTest, ParagraphSizes)
{
    TextParagraph empty(font.get(), u"", 100, 20);
    // An empty text still has one line, but that line adds nothing to the height.
    EXPECT_EQ(lines(empty), std::vector<UString>{u""});
    EXPECT_FLOAT_EQ(empty.width, 0);
    EXPECT_FLOAT_EQ(empty.height, 0);

    TextParagraph three(font.get(), u"a|bbb|cc", 100, 20);
    EXPECT_FLOAT_EQ(three.width, 3);
    EXPECT_FLOAT_EQ(three.lineHeight, 20);
    // The line height counts from line to line, and the last line adds only the font's height: 2 x
    // 20 + 16 = 56.
    EXPECT_FLOAT_EQ(three.height, 56);
    TextParagraph own(font.get(), u"a|bbb|cc", 100, -1.0f);
    EXPECT_FLOAT_EQ(own.lineHeight, 16);
    EXPECT_FLOAT_EQ(own.height, 48);
}

TEST_F(TextLineTest, RightToLeftTakesLinesFromTheEnd)
{
    language->rightToLeft = 1;
    struct Row {
        const char16_t* text;
        float maxWidth;
        std::vector<UString> lines;
    };
    // Taken from the end, "two three" fills 9 exactly and leaves "one"; from the start, the same
    // width would give "one two" and "three". Words within a line keep their order.
    const Row rows[] = {
        {u"one two three", 9, {u"two three", u"one"}},
        {u"one two three", 100, {u"one two three"}},
        {u"a|b", 100, {u"b", u"a"}},
        {u"enormousword tiny", 6, {u"tiny", u"enormousword"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(wideToUtf8(r.text));
        TextParagraph p(font.get(), r.text, r.maxWidth, -1.0f);
        EXPECT_EQ(lines(p), r.lines);
    }
}

TEST_F(TextLineTest, OutsideTextsWrapWithoutStopping)
{
    // At width 8, "chat {zzz" would need 9 and breaks at its space, while "zzz} xyz" is exactly 8
    // and stays whole, since the 0x1E takes no room.
    TextParagraph p(font.get(), u"chat \x1E{zzz|zzz} \x1Exyz end\x1E", 8, -1.0f, MARKUP_OUTSIDE);
    // The "|" inside the broken code is an ordinary forced break.
    EXPECT_EQ(lines(p), (std::vector<UString>{u"chat", u"{zzz", u"zzz} xyz", u"end"}));
}
