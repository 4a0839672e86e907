// System fonts on FreeType: face lookup, the cell-height size, whole-pixel extents without
// kerning, the overhangs of the first and last characters, and white-on-black rasterising.
// The font files are pinned by path so that the figures stay those of the installed files.
#include "platform/SystemFont.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

const char* const LIBERATION_SANS = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* const DEJAVU_CONDENSED_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";

std::unique_ptr<platform::SystemFont> openPinned(const char* path, int cell)
{
    auto font = platform::SystemFont::open(path, cell);
    EXPECT_TRUE(font) << path;
    return font;
}

} // namespace

TEST(SystemFontTest, PatternsResolveToTheInstalledFreeFonts)
{
    EXPECT_EQ(platform::SystemFont::resolveFace("Liberation Sans"), LIBERATION_SANS);
    EXPECT_EQ(platform::SystemFont::resolveFace("DejaVu Sans Condensed:bold"), DEJAVU_CONDENSED_BOLD);
    auto byName = platform::SystemFont::open("Liberation Sans", 24);
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->filePath(), LIBERATION_SANS);
}

TEST(SystemFontTest, RefusesMissingFilesAndEmptyCells)
{
    EXPECT_FALSE(platform::SystemFont::open("/nonexistent/font.ttf", 24));
    EXPECT_FALSE(platform::SystemFont::open(LIBERATION_SANS, 0));
    EXPECT_FALSE(platform::SystemFont::open("/etc/hostname", 24));
}

TEST(SystemFontTest, CellHeightIsAscentPlusDescent)
{
    auto font = openPinned(LIBERATION_SANS, 24);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->cellHeight(), 24);
    // Windows ascent 1854 and descent 434 units: 24 × 1854 / 2288 = 19.4.
    EXPECT_EQ(font->ascent(), 19);
}

TEST(SystemFontTest, ExtentIsTheSumOfWholePixelAdvancesWithoutKerning)
{
    auto font = openPinned(LIBERATION_SANS, 24);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->textWidth(u""), 0);
    // "AV" is a kerned pair in the face; the extent ignores kerning.
    EXPECT_EQ(font->textWidth(u"AV"), font->textWidth(u"A") + font->textWidth(u"V"));
    EXPECT_EQ(font->textWidth(u"A"), 14);
    for (char32_t c : {U'A', U'j', U'W', U' ', U'\u00e9'}) {
        const platform::GlyphABC abc = font->charABC(c);
        const char16_t one[2] = {static_cast<char16_t>(c), 0};
        EXPECT_EQ(abc.a + abc.b + abc.c, font->textWidth(one)) << static_cast<int>(c);
    }
}

TEST(SystemFontTest, OverhangsShowAsNegativeBearings)
{
    struct Row {
        const char* path;
        char32_t c;
        int a, c_;
    };
    const Row rows[] = {
        {LIBERATION_SANS, U'j', -1, 1},
        {DEJAVU_CONDENSED_BOLD, U'f', 0, -1},
        {LIBERATION_SANS, U' ', 0, 6},
    };
    for (const Row& r : rows) {
        auto font = openPinned(r.path, 24);
        ASSERT_TRUE(font);
        const platform::GlyphABC abc = font->charABC(r.c);
        EXPECT_EQ(abc.a, r.a) << static_cast<int>(r.c);
        EXPECT_EQ(abc.c, r.c_) << static_cast<int>(r.c);
    }
}

TEST(SystemFontTest, CodePointsJoinSurrogatePairsAndReplaceLoneOnes)
{
    EXPECT_EQ(platform::SystemFont::toCodePoints(u"a\U0001F600b"), U"a\U0001F600b");
    const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC00, 0};
    EXPECT_EQ(platform::SystemFont::toCodePoints(lone), U"x\uFFFDy\uFFFD");
    auto font = openPinned(LIBERATION_SANS, 24);
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->hasGlyph(U'\u00e9'));
    EXPECT_FALSE(font->hasGlyph(U'\u4e00'));
}

TEST(SystemFontTest, DrawsWhiteGlyphsOnBlackInsideTheImageOnly)
{
    auto font = openPinned(LIBERATION_SANS, 24);
    ASSERT_TRUE(font);
    const int w = 40, h = 24;
    std::vector<uint32_t> px(w * h, 0xFF000000u);
    font->drawText(px.data(), w, h, w, 2, 0, u"I");
    // The stem of "I": full coverage somewhere on the middle row, grey levels only.
    int brightest = 0;
    for (int x = 0; x < w; ++x) {
        const uint32_t p = px[12 * w + x];
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);
        EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF);
        brightest = std::max(brightest, int(p & 0xFF));
    }
    EXPECT_EQ(brightest, 255);
    // Nothing above the capital height and nothing right of the advance.
    for (int x = 0; x < w; ++x)
        EXPECT_EQ(px[0 * w + x], 0xFF000000u) << x;
    for (int y = 0; y < h; ++y)
        for (int x = 2 + font->textWidth(u"I") + 1; x < w; ++x)
            EXPECT_EQ(px[y * w + x], 0xFF000000u) << x << "," << y;

    // Text that runs off every edge is clipped, not written past the buffer.
    std::vector<uint32_t> guarded(w * (h + 2), 0x12345678u);
    font->drawText(guarded.data() + w, w, h, w, -5, -10, u"Wide text running off");
    for (int x = 0; x < w; ++x) {
        EXPECT_EQ(guarded[x], 0x12345678u);
        EXPECT_EQ(guarded[(h + 1) * w + x], 0x12345678u);
    }
}
