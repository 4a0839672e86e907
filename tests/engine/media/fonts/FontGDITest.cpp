// System-font text: the faces the engine asks for and where they resolve, the metrics and the
// log lines of construction, measuring with overhangs, rasterising into the cache and drawing
// the cached strips, seams included.
#include "support/FontFixture.h"

#include "engine/media/fonts/FontCache.h"
#include "engine/media/fonts/FontGDI.h"
#include "platform/SystemFont.h"

#include <algorithm>

using fonttest::FontFixture;

namespace
{

// Checks system-font text against font files at fixed Linux paths, so the tests depend on the
// Liberation and DejaVu fonts being installed there. Each test builds its own FontGDI and looks at
// one stage: the resolved file, the metrics, the measured extents, the cache entry, or the pixels
// read back from the frame. Measuring is the yardstick for the later stages, since the cached
// strip's width and the drawn edges are compared with measureTextRaw. Text is rasterised at twice
// the raw size, so bitmap widths are halved to get raw units.
const char* const LIBERATION_SANS = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const char* const DEJAVU_CONDENSED_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
constexpr uint32_t BLACK = 0xFF000000u;

class FontGDITest : public FontFixture
{
protected:
    // Every difference from the opaque clear colour counts, so faint antialiased edges are
    // included. Being static, it can be passed straight to std::none_of.
    static bool lit(uint32_t p) { return p != BLACK; }
};

} // namespace

TEST_F(FontGDITest, ClassicFaceNamesResolveToTheInstalledFreeFonts)
{
    struct Row {
        const char16_t* face;
        const char* file;
    };
    // The first two faces are replaced by free fonts, while the third is asked for by its real
    // name and must resolve to itself.
    const Row rows[] = {
        {u"Arial", LIBERATION_SANS},
        {u"Impact", DEJAVU_CONDENSED_BOLD},
        {u"DejaVu Sans Mono", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"},
    };
    for (const Row& r : rows) {
        FontGDI font(12, V3(1, 1, 1), r.face);
        EXPECT_EQ(font.systemFont->filePath(), r.file) << wideToUtf8(r.face);
    }
}

TEST_F(FontGDITest, ConstructionSetsTheMetricsAndLogsThem)
{
    FontGDI font(12, V3(1, 1, 1), u"Arial");
    EXPECT_EQ(font.fontHeightRaw, 12);
    EXPECT_EQ(font.fontBaselineRaw, 9);
    EXPECT_EQ(font.fontUppercaseLineRaw, 2);
    EXPECT_EQ(font.fontLowercaseLineRaw, 4);
    // The system font is twice the raw height, 2 × 12 = 24, and the cache cell is one row taller,
    // 25.
    EXPECT_EQ(font.systemFont->cellHeight(), 24);
    EXPECT_EQ(font.pFontCache->cellHeight, 25);
    EXPECT_TRUE(font.pFontCache->bClearWhite);
    EXPECT_EQ(font.pFontCache->name, u"Arial12px");
    const std::string text = log();
    EXPECT_NE(text.find("FontGDI::FontGDI(): Creating GDI font (height=12 pixels, raw=12)."), std::string::npos);
    EXPECT_NE(text.find("FontGDI::FontGDI(): fontBaselineRaw=9, fontUppercaseLineRaw=2, fontLowercaseLineRaw=4"),
              std::string::npos);

    // The raw height is the pixel height divided by the vertical scale, 20 / 2.0 = 10; the
    // horizontal 0.75 plays no part. The cache name keeps the requested 20 pixels.
    FontGDI scaled(20, V3(0.75f, 2.0f, 1.0f), u"Impact");
    EXPECT_EQ(scaled.fontHeightRaw, 10);
    EXPECT_EQ(scaled.pFontCache->name, u"Impact20px");

    // LF_FACESIZE is 32 in the Windows headers, so the condition is length < 31 and a name of 31
    // characters is the shortest one refused.
    EXPECT_FATAL(FontGDI(12, V3(1, 1, 1), UString(31, u'x')), "fontName.length()<LF_FACESIZE-1");
}

TEST_F(FontGDITest, MeasuringAddsOverhangsAndAPixelEachSide)
{
    FontGDI arial(12, V3(1, 1, 1), u"Arial");
    FontGDI impact(12, V3(0.75f, 1, 1), u"Impact");
    platform::SystemFont& a = *arial.systemFont;
    platform::SystemFont& i = *impact.systemFont;
    // Empty text gets no padding, yet it keeps the full line height.
    EXPECT_EQ(arial.measureTextRaw(nullptr, nullptr, u"").width, 0);
    EXPECT_EQ(arial.measureTextRaw(nullptr, nullptr, u"").height, 12);

    struct Row {
        FontGDI* font;
        const char16_t* text;
        int32_t bitmapWidth; // the rasterised width before halving
        int32_t leftPad, rightPad;
    };
    // The last two rows need glyphs that really overhang; with a zero overhang they would expect
    // the same plain padding as the first row.
    ASSERT_LT(a.charABC(U'j').a, 0);
    ASSERT_LT(i.charABC(U'f').c, 0);
    // The expected values come from the same system font, so no glyph widths are hard-coded. If
    // charABC(U'j').a were -2, the left pad would be 1 + 2 = 3 and the bitmap textWidth + 4 wide.
    const Row rows[] = {
        {&arial, u"A", a.textWidth(u"A") + 2, 1, 1},
        {&arial, u"jA", a.textWidth(u"jA") - a.charABC(U'j').a + 2, 1 - a.charABC(U'j').a, 1},
        {&impact, u"Af", i.textWidth(u"Af") - i.charABC(U'f').c + 2, 1, 1 - i.charABC(U'f').c},
    };
    for (const Row& r : rows) {
        int32_t left = 0, right = 0;
        const TextExtentRaw e = r.font->measureTextRaw(&left, &right, r.text);
        // The width is halved with integer division, so a bitmap 15 pixels wide measures 7. The
        // pads below are not halved: they stay in bitmap pixels.
        EXPECT_EQ(e.width, r.bitmapWidth / 2) << wideToUtf8(r.text);
        EXPECT_EQ(e.height, 12);
        EXPECT_EQ(left, r.leftPad);
        EXPECT_EQ(right, r.rightPad);
    }
    const TextExtent scaled = impact.measureText(u"Af");
    EXPECT_FLOAT_EQ(scaled.width, 0.75f * float(impact.measureTextRaw(nullptr, nullptr, u"Af").width));
    EXPECT_FLOAT_EQ(scaled.height, 12.0f);
}

TEST_F(FontGDITest, RasterisedTextBecomesCoverageInTheCache)
{
    FontGDI font(12, V3(1, 1, 1), u"Arial");
    // Empty text gives null rather than an empty bitmap, so a caller has to allow for it.
    EXPECT_EQ(font.rasterizeText(u""), nullptr);
    FontCacheEntry* entry = font.getCachedText(u"Hello");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(font.getCachedText(u"Hello"), entry);
    EXPECT_EQ(entry->text, u"Hello");
    EXPECT_EQ(entry->next, nullptr);
    // The quad samples the double-size bitmap, hence twice the raw width, while its own height
    // stays in raw units.
    const int w = 2 * font.measureTextRaw(nullptr, nullptr, u"Hello").width;
    EXPECT_EQ(entry->pQuad->sourceRect.right - entry->pQuad->sourceRect.left, w);
    EXPECT_FLOAT_EQ(entry->pQuad->height, 12.0f);
    // Colour stays white; the glyphs are in the alpha, and the padding column is empty.
    MemoryImageFile* image = entry->pQuad->texture->getSavedSourceData();
    int covered = 0;
    // Columns count from a fixed 1 instead of from cacheBounds, which works because "Hello" is the
    // only text in this font's cache. The rows are the 24 of the rasterised height.
    for (int y = entry->cacheBounds.top; y < entry->cacheBounds.top + 24; ++y) {
        EXPECT_EQ(image->pixel(1, y) >> 24, 0u);
        for (int x = 1; x <= w; ++x) {
            EXPECT_EQ(image->pixel(x, y) & 0x00FFFFFFu, 0x00FFFFFFu);
            covered += (image->pixel(x, y) >> 24) > 128;
        }
    }
    EXPECT_GT(covered, 40);
}

TEST_F(FontGDITest, DrawnTextIsAlignedAndWideStringsHaveNoSeams)
{
    FontGDI font(12, V3(1, 1, 1), u"Arial");
    // A row of full blocks is one bar, however many cells the string takes: where two blocks
    // meet the coverage dips a little, and a seam between cells would show as a dark gap.
    const UString bar(60, u'\u2588');
    ASSERT_TRUE(font.systemFont->hasGlyph(U'\u2588'));
    // With a single cell there would be no join to inspect, so the test stops here if the whole
    // string fits in one.
    ASSERT_NE(font.getCachedText(bar)->next, nullptr);
    graphics->clear(BLACK);
    font.drawText(V3(-380, 0, 0), 0xFFFFFFFF, TEXT_CENTER_Y, bar);
    auto px = frame();
    const int width = font.measureTextRaw(nullptr, nullptr, bar).width;
    const int row = screenY(0);
    int first = -1, last = -1;
    for (int x = 0; x < 800; ++x) {
        // Only fully white pixels mark the ends of the bar, so soft edges do not count towards its
        // length.
        if (pixel(px, x, row) == 0xFFFFFFFFu) {
            if (first < 0) first = x;
            last = x;
        }
    }
    ASSERT_GE(first, 0);
    for (int x = first; x <= last; ++x)
        EXPECT_GE(pixel(px, x, row) & 0xFF, 0xC0u) << x;
    EXPECT_GE(last - first + 1, width - 3);
    EXPECT_LE(last - first + 1, width);

    // Right-aligned text ends at the position.
    graphics->clear(BLACK);
    font.drawText(V3(100, 0, 0), 0xFFFFFFFF, TEXT_RIGHT | TEXT_CENTER_Y, u"Hello");
    px = frame();
    // Both start outside the frame. If nothing is lit, rightmost stays -1 and fails the lower
    // bound below.
    int rightmost = -1, leftmost = 800;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 800; ++x)
            if (lit(pixel(px, x, y))) {
                rightmost = std::max(rightmost, x);
                leftmost = std::min(leftmost, x);
            }
    EXPECT_LE(rightmost, screenX(100));
    EXPECT_GE(rightmost, screenX(100) - 3);
    EXPECT_GE(leftmost, screenX(100) - font.measureTextRaw(nullptr, nullptr, u"Hello").width);
    // Empty text draws nothing.
    graphics->clear(BLACK);
    font.drawText(V3(), 0xFFFFFFFF, 0, u"");
    px = frame();
    EXPECT_TRUE(std::none_of(px.begin(), px.end(), lit));
}
