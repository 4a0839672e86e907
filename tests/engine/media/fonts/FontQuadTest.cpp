// Bitmap fonts: sheets to code points by code page, metrics, composite accents, measuring with
// limits, alignment, truncation, shadows, the system-font fallback and the string cache, checked
// on glyph sheets made in memory and on frames read back.
#include "support/FontFixture.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/files/MemoryFile.h"
#include "engine/media/fonts/FontCache.h"
#include "engine/media/fonts/FontGDI.h"
#include "platform/SystemFont.h"

#include <algorithm>
#include <cstring>
#include <fstream>

using fonttest::Cell;
using fonttest::FontFixture;
using fonttest::symbolColour;

namespace
{

constexpr uint32_t CLEARED = 0xFF000000u;

class FontQuadTest : public FontFixture
{
protected:
    // Glyph sizes of the test sheet: 3 × 8 unless listed.
    static void testGlyphs(int s, Cell& c)
    {
        switch (s) {
        case 'A':
            c = {4, 6, c.colour};
            break;
        case 'g':
            c = {3, 10, c.colour};
            break;
        case 'I':
            c = {2, 7, c.colour};
            break;
        case 'Y':
            c = {5, 7, c.colour};
            break;
        case 'y':
            c = {3, 9, c.colour};
            break;
        case '.':
            c = {1, 1, c.colour};
            break;
        case 127:
            c = {1, 6, c.colour};
            break; // dotless i
        case 0x60:
            c = {2, 2, c.colour};
            break; // grave
        case 0x88:
            c = {3, 2, c.colour};
            break; // circumflex
        case 0x98:
            c = {3, 2, c.colour};
            break; // tilde
        case 0xA8:
            c = {3, 2, c.colour};
            break; // diaeresis
        case 0xB0:
            c = {2, 2, c.colour};
            break; // ring
        case 0xB4:
            c = {2, 3, c.colour};
            break; // acute
        case 0xB8:
            c = {2, 2, c.colour};
            break; // cedilla
        default:
            break;
        }
    }

    // A font like the game's: sheets "testTex1" (and whatever the test registered), spacing 1,
    // capitals from 2 and small letters from 3 pixels below the top of the cell.
    FontQuad* loadTestFont(int32_t letterSpacing = 1)
    {
        if (!resources->find(false, u"testTex1")) makeSheet(standardCells(testGlyphs), u"testTex1");
        FontQuad* font = makeFont();
        font->spaceWidth = 4;
        font->letterSpacing = letterSpacing;
        font->fontUppercaseLineRaw = 2;
        font->fontLowercaseLineRaw = 3;
        font->loadSheets(u"testTex");
        font->setupCodePage();
        font->onLoaded();
        font->createFontCache();
        return font;
    }

    Texture* sheet(const UString& name) { return resources->find<Texture>(true, name); }
    Quad* cell(const UString& name, int i) { return static_cast<Quad*>(sheet(name)->skins[size_t(i)]); }

    // Draws with a fresh frame and returns it.
    std::vector<uint32_t> draw(const std::function<void()>& drawing)
    {
        graphics->clear(CLEARED);
        drawing();
        return frame();
    }
};

} // namespace

TEST_F(FontQuadTest, SheetCellsBecomeGlyphsThroughTheCodePage)
{
    FontQuad* font = loadTestFont();
    EXPECT_EQ(font->name, u"testTex");
    EXPECT_EQ(font->nextSymbolToLoad, 256);
    EXPECT_EQ(font->getGlyph('A').pBaseQuad, cell(u"testTex1", 'A'));
    EXPECT_EQ(font->getGlyph(0x20AC).pBaseQuad, cell(u"testTex1", 0x80));
    EXPECT_EQ(font->getGlyph(0x0081).pBaseQuad, cell(u"testTex1", 0x81));
    EXPECT_EQ(font->getGlyph('A').spacing, 1);
    // The space's cell is used up without giving a glyph.
    EXPECT_EQ(font->getGlyph(' ').pBaseQuad, nullptr);
    EXPECT_EQ(font->getGlyph('!').pBaseQuad, cell(u"testTex1", 33));
    // Glyphs hang from the pen: the quad's top-left corner is its origin.
    const Quad* a = font->getGlyph('A').pBaseQuad;
    EXPECT_EQ(a->origin, V3(-2.0f, 3.0f, 0.0f));
    // The tallest glyph of 0..255 and the height of "A".
    EXPECT_EQ(font->fontHeightRaw, 10);
    EXPECT_EQ(font->fontBaselineRaw, 6);
    EXPECT_EQ(font->fontHeight, 10);
    EXPECT_EQ(font->pFontCache->cellHeight, 21);
    EXPECT_EQ(font->pFontCache->name, u"testTex10px");
    // Lookups of any code point give a record, allocating its page.
    EXPECT_EQ(font->pages[0x4E], nullptr);
    EXPECT_EQ(font->getGlyph(0x4E00).pBaseQuad, nullptr);
    EXPECT_NE(font->pages[0x4E], nullptr);
}

TEST_F(FontQuadTest, TinyFontSymbolRangesFitBesideTheCodePageSheet)
{
    // As the loader builds the tiny font: ASCII and the euro from symbol 33 through the code
    // page, GUI symbols from 0 and editor symbols from 128 directly.
    std::vector<Cell> tiny(96, Cell{2, 5, 0xFFFFFFFF});
    Texture* text = makeSheet(tiny);
    Texture* gui = makeSheet(std::vector<Cell>(17, Cell{4, 5, 0xFF00FF00}));
    Texture* editor = makeSheet(std::vector<Cell>(4, Cell{4, 5, 0xFF0000FF}));
    FontQuad* font = makeFont();
    font->addSourceTexture(text, 33, false);
    font->addSourceTexture(gui, 0, true);
    font->addSourceTexture(editor, 128, true);
    EXPECT_EQ(font->getGlyph('!').pBaseQuad, text->skins[0]);
    EXPECT_EQ(font->getGlyph(127).pBaseQuad, text->skins[94]);
    EXPECT_EQ(font->getGlyph(0x20AC).pBaseQuad, text->skins[95]);
    EXPECT_EQ(font->getGlyph(1).pBaseQuad, gui->skins[1]);
    EXPECT_EQ(font->getGlyph(16).pBaseQuad, gui->skins[16]);
    EXPECT_EQ(font->getGlyph(0x80).pBaseQuad, editor->skins[0]);
    EXPECT_EQ(font->getGlyph(0x83).pBaseQuad, editor->skins[3]);
    EXPECT_EQ(font->fontHeightRaw, 5);
    // Without "A", "a" or "0" the baseline keeps its value.
    FontQuad* symbolsOnly = makeFont();
    symbolsOnly->fontBaselineRaw = 3;
    symbolsOnly->addSourceTexture(gui, 0, true);
    EXPECT_EQ(symbolsOnly->fontBaselineRaw, 3);
    // The identity table skips the space cell as well.
    EXPECT_EQ(symbolsOnly->getGlyph(' ').pBaseQuad, nullptr);
}

TEST_F(FontQuadTest, BrokenSheetArrangementsAreFatal)
{
    Texture* full = makeSheet(standardCells(testGlyphs), u"testTex1");
    FontQuad* twice = makeFont();
    twice->addSourceTexture(full, 0, false);
    EXPECT_FATAL(twice->addSourceTexture(full, 0, false), "sym->pBaseQuad==NULL");

    // 1252 has 256 entries: a sheet continuing past them does not fit.
    FontQuad* past = makeFont();
    past->addSourceTexture(full, 0, false);
    EXPECT_FATAL(past->addSourceTexture(makeSheet({Cell{2, 2}}), FontQuad::CONTINUE_SYMBOLS, false),
                 "nextSymbolToLoad+_pTexture->skins.size()<=codepage2unicodeEntries");

    language->texts[0][STR_LANGUAGECODEPAGE] = u"1254";
    EXPECT_FATAL(makeFont()->addSourceTexture(full, 0, false), "No LUT for codepage '1254'.");
}

TEST_F(FontQuadTest, LookupFileCodePagesReachBeyondTheFirstPage)
{
    // A Korean-style table: symbols below 256 are themselves, the rest start at U+AC00.
    const std::string folder = testsupport::makeTempDir("font-lut") + "/";
    std::string lut(8, '\0');
    const uint32_t count = 300;
    std::memcpy(&lut[4], &count, 4);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = (i < 256 ? i : 0xAC00 + (i - 256)) | 0xBEEF0000u;
        lut.append(reinterpret_cast<const char*>(&entry), 4);
    }
    std::ofstream(folder + "Korean.codepointLUT.bin", std::ios::binary) << lut;
    FileManager files;
    files.rootFolder = W(folder);
    files.bUseWad = false;
    auto* lookup = new MemoryFile(files, 0, u"Korean.codepointLUT.bin");
    resources->addResource(lookup, u"Korean.codepointLUT");
    language->texts[0][STR_LANGUAGECODEPAGE] = u"Korean";

    makeSheet(standardCells(testGlyphs), u"koTex1");
    makeSheet(std::vector<Cell>(10, Cell{6, 9, 0xFF123456}), u"koTexExtra1");
    FontQuad* font = makeFont();
    font->loadSheets(u"koTex");
    EXPECT_EQ(font->getGlyph(0xAC00).pBaseQuad, cell(u"koTexExtra1", 0));
    EXPECT_EQ(font->getGlyph(0xAC09).pBaseQuad, cell(u"koTexExtra1", 9));
    EXPECT_EQ(font->nextSymbolToLoad, 266);

    // Glyphs beyond the first page may not be taller than the 8-bit ones.
    makeSheet(standardCells(testGlyphs), u"tallTex1");
    makeSheet({Cell{6, 11, 0xFF123456}}, u"tallTexExtra1");
    EXPECT_FATAL(makeFont()->loadSheets(u"tallTex"), "sym->pBaseQuad->height<=fontHeightRaw");
    delete lookup;
}

TEST_F(FontQuadTest, MeasuringAddsAdvancesAndStopsAtTheLimit)
{
    FontQuad* font = loadTestFont();
    struct Row {
        const char16_t* text;
        bool bLastSpacing;
        int32_t width;
    };
    const Row rows[] = {
        {u"", false, 0},
        {u" ", false, 4},     // the space advances by the space width alone
        {u"\u4E00", true, 4}, // so does any code point without a glyph
        {u"AI", false, 4 + 1 + 2},
        {u"AI", true, 4 + 1 + 2 + 1},
        {u"A I", false, 5 + 4 + 2},
        {u"\x1E{ff}", true, 4 + 4 * 4}, // markup is plain text to the font
    };
    for (const Row& r : rows) {
        const TextExtentRaw e = font->measureTextRaw(r.bLastSpacing, nullptr, 0, r.text);
        EXPECT_EQ(e.width, r.width) << wideToUtf8(r.text);
        EXPECT_EQ(e.height, 10);
    }

    // A limit equal to the width fits every character; one less fits one fewer.
    int32_t limit = 7;
    TextExtentRaw e = font->measureTextRaw(false, &limit, 0, u"AI");
    EXPECT_EQ(limit, 2);
    EXPECT_EQ(e.width, 7);
    limit = 6;
    e = font->measureTextRaw(false, &limit, 0, u"AI");
    EXPECT_EQ(limit, 1);
    EXPECT_EQ(e.width, 5);

    // Scaled measuring converts the limit to raw pixels first.
    font->scale = V3(2.0f, 3.0f, 1.0f);
    limit = 11;
    const TextExtent scaled = font->measureText(false, &limit, 0, u"AII");
    EXPECT_EQ(limit, 1);
    EXPECT_FLOAT_EQ(scaled.width, 10.0f);
    EXPECT_FLOAT_EQ(scaled.height, 30.0f);

    // Markup is skipped, each piece keeping its last spacing.
    font->scale = V3(1.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(font->measureMarkup(u"A\x1E{ffff00}I").width, 5.0f + 3.0f);
    EXPECT_FLOAT_EQ(font->measureMarkup(u"A\x1E{ff").width, 5.0f);
    // An outside text's broken code counts as the text it shows (the separator itself is not
    // shown).
    EXPECT_FLOAT_EQ(font->measureMarkup(u"A\x1Exyz", MARKUP_OUTSIDE).width, 5.0f + 3 * 4.0f);
}

TEST_F(FontQuadTest, NegativeLetterSpacingCanShrinkTheWidth)
{
    FontQuad* font = loadTestFont(-2);
    EXPECT_EQ(font->measureTextRaw(true, nullptr, 0, u"A").width, 2);
    EXPECT_EQ(font->measureTextRaw(true, nullptr, 0, u"A.").width, 1);
}

TEST_F(FontQuadTest, CompositeLettersTakeTheBaseGlyphAndAnAccent)
{
    FontQuad* font = loadTestFont();
    struct Row {
        uint16_t composite;
        uint16_t base;
        int accentCell;
        int32_t offsetX, offsetY;
    };
    const Row rows[] = {
        {376, 'Y', 0xA8, 1, 1}, // (5 + 1 - 3) / 2; 2 - 2 + 1
        {255, 'y', 0xA8, 0, 0}, // 2 - 3 + 1
        {193, 'A', 0xB4, 1, 2}, // acute: 3 - 2 + 1
        {236, 127, 0x60, 0, 0}, // dotless i under the grave: (1 + 1 - 2) / 2; 2 - 3 + 1
        {199, 'C', 0xB8, 1, 0}, // cedilla sits on the pen line
        {212, 'O', 0x88, 0, 1}, // circumflex
        {241, 'n', 0x98, 0, 0}, // tilde
        {229, 'a', 0xB0, 1, 0}, // ring
    };
    for (const Row& r : rows) {
        const FontSymbol& sym = font->getGlyph(r.composite);
        SCOPED_TRACE(r.composite);
        EXPECT_EQ(sym.pBaseQuad, font->getGlyph(r.base).pBaseQuad);
        EXPECT_EQ(sym.pAccentQuad, cell(u"testTex1", r.accentCell));
        EXPECT_EQ(sym.accentOffsetX, r.offsetX);
        EXPECT_EQ(sym.accentOffsetY, r.offsetY);
        EXPECT_EQ(sym.spacing, 1);
    }
    // Letters outside the set keep their own cells.
    EXPECT_EQ(font->getGlyph(0xD0).pBaseQuad, cell(u"testTex1", 0xD0));
    EXPECT_EQ(font->getGlyph(0xD0).pAccentQuad, nullptr);
    // A composite whose base has no glyph stays as it was.
    font->setCompositeChar(400, 0x4E00, 0xA8, FontQuad::AUTO_ACCENT_HEIGHT);
    EXPECT_EQ(font->getGlyph(400).pBaseQuad, nullptr);
}

TEST_F(FontQuadTest, CompositeSetsFollowTheLanguage)
{
    makeSheet(standardCells(testGlyphs), u"testTex1");
    language->texts[0][STR_LANGUAGECOMPOSITECHARS] = u"No";
    FontQuad* plain = loadTestFont();
    EXPECT_EQ(plain->getGlyph(233).pBaseQuad, cell(u"testTex1", 0xE9));
    EXPECT_EQ(plain->getGlyph(233).pAccentQuad, nullptr);

    // Central European: the 1250 table puts the ogonek at 0xB2 and the dot above at 0xFF.
    language->texts[0][STR_LANGUAGECOMPOSITECHARS] = u"Yes";
    language->texts[0][STR_LANGUAGECODEPAGE] = u"1250";
    makeSheet(standardCells(testGlyphs), u"ceTex1");
    FontQuad* ce = makeFont();
    ce->fontUppercaseLineRaw = 2;
    ce->loadSheets(u"ceTex");
    ce->setupCodePage();
    EXPECT_EQ(ce->getGlyph(260).pAccentQuad, cell(u"ceTex1", 0xB2));
    EXPECT_EQ(ce->getGlyph(260).accentOffsetY, 0);
    EXPECT_EQ(ce->getGlyph(379).pAccentQuad, cell(u"ceTex1", 0xFF));
    EXPECT_EQ(ce->getGlyph(379).pBaseQuad, ce->getGlyph('Z').pBaseQuad);
    EXPECT_EQ(ce->getGlyph(379).accentOffsetY, 8 - 2 + 1);
}

TEST_F(FontQuadTest, MissingAccentGlyphIsFatal)
{
    std::vector<Cell> ascii = standardCells(testGlyphs);
    ascii.resize(128);
    makeSheet(ascii, u"asciiTex1");
    FontQuad* font = makeFont();
    font->loadSheets(u"asciiTex");
    EXPECT_FATAL(font->setupCodePage(), "sym->pAccentQuad!=NULL");
}

TEST_F(FontQuadTest, AlignmentFlagsPlaceTheTextAroundThePosition)
{
    FontQuad* font = loadTestFont();
    // "I" is 2 × 7; the line is 10 high, capitals from 2, baseline 6.
    struct Row {
        TextAlignFlags flags;
        int left, top; // the glyph's top-left corner relative to the position, world units
    };
    const Row rows[] = {
        {0, 0, 0},
        {TEXT_CENTER_X, -1, 0},
        {TEXT_RIGHT, -2, 0},
        {TEXT_CENTER_X | TEXT_RIGHT, -3, 0},
        {TEXT_CENTER_Y, 0, 5},
        {TEXT_BOTTOM, 0, 10},
        {TEXT_CENTER_Y | TEXT_BOTTOM, 0, 15},
        {TEXT_CAPITALS, 0, 4},
        {TEXT_BASELINE, 0, 6},
        {TEXT_CENTER_X | TEXT_BOTTOM | 0x1 | 0x2, -1, 10},
    };
    const uint32_t colour = symbolColour('I');
    for (const Row& r : rows) {
        SCOPED_TRACE(r.flags);
        auto px = draw([&] { font->drawText(V3(-100, 50, 0), 0xFFFFFFFF, r.flags, u"I"); });
        const int x = screenX(-100.0f + float(r.left)), y = screenY(50.0f + float(r.top));
        EXPECT_EQ(pixel(px, x, y), colour);
        EXPECT_EQ(pixel(px, x + 1, y + 6), colour);
        EXPECT_EQ(pixel(px, x - 1, y), CLEARED);
        EXPECT_EQ(pixel(px, x, y - 1), CLEARED);
        EXPECT_EQ(pixel(px, x + 2, y + 6), CLEARED);
        EXPECT_EQ(pixel(px, x + 1, y + 7), CLEARED);
    }
}

TEST_F(FontQuadTest, TextTakesThePlacementsColourAndFrame)
{
    FontQuad* font = loadTestFont();
    Renderable placement;
    placement.bSkipVisibility = true;
    placement.color = 0xFF00FF00u;
    placement.setScale(V3(2.0f, 2.0f, 1.0f));
    placement.setPosition(V3(-200, 0, 0));
    auto px = draw([&] { font->render(placement, TEXT_NO_CACHE, u"II"); });
    // Doubled by the placement: the first "I" covers 4 × 14 pixels, the second starts at 6.
    const uint32_t tinted = 0xFF000000u | (symbolColour('I') & 0x0000FF00u);
    EXPECT_EQ(pixel(px, screenX(-200), screenY(0)), tinted);
    EXPECT_EQ(pixel(px, screenX(-197), screenY(-13)), tinted);
    EXPECT_EQ(pixel(px, screenX(-196), screenY(0)), CLEARED);
    EXPECT_EQ(pixel(px, screenX(-194), screenY(0)), tinted);
}

TEST_F(FontQuadTest, AccentsAreDrawnOverTheBaseLetter)
{
    FontQuad* font = loadTestFont();
    auto px = draw([&] { font->drawText(V3(0, 0, 0), 0xFFFFFFFF, 0, u"\u0178"); });
    // The diaeresis (3 × 2) sits one pixel right of the pen, its top one pixel above the line;
    // the letter, drawn after it, covers its lower row.
    EXPECT_EQ(pixel(px, screenX(1), screenY(1)), symbolColour(0xA8));
    EXPECT_EQ(pixel(px, screenX(3), screenY(1)), symbolColour(0xA8));
    EXPECT_EQ(pixel(px, screenX(0), screenY(1)), CLEARED);
    EXPECT_EQ(pixel(px, screenX(4), screenY(1)), CLEARED);
    EXPECT_EQ(pixel(px, screenX(0), screenY(0)), symbolColour('Y'));
    EXPECT_EQ(pixel(px, screenX(4), screenY(-6)), symbolColour('Y'));
}

TEST_F(FontQuadTest, CachedAndUncachedDrawingGiveTheSamePixels)
{
    FontQuad* font = loadTestFont();
    const UString text = u"gAIY\u0178 ya.";
    auto direct = draw([&] { font->drawText(V3(-300, 100, 0), 0xFFFFFFFF, TEXT_NO_CACHE, text); });
    EXPECT_EQ(font->pFontCache->findText(text), nullptr);
    auto cached = draw([&] { font->drawText(V3(-300, 100, 0), 0xFFFFFFFF, 0, text); });
    ASSERT_NE(font->pFontCache->findText(text), nullptr);
    int differing = 0, lit = 0;
    for (size_t i = 0; i < direct.size(); ++i) {
        differing += direct[i] != cached[i];
        lit += direct[i] != CLEARED;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 100);
}

TEST_F(FontQuadTest, OnlyTextsOfFourOrMoreCharactersGoThroughTheCache)
{
    FontQuad* font = loadTestFont();
    struct Row {
        const char16_t* text;
        TextAlignFlags flags;
        bool bUseCache;
        bool bDeviceCache;
        bool bCached;
    };
    const Row rows[] = {
        {u"abc", 0, true, true, false},   {u"abcd", 0, true, true, true},   {u"abce", TEXT_NO_CACHE, true, true, false},
        {u"abcf", 0, false, true, false}, {u"abcg", 0, true, false, false},
    };
    for (const Row& r : rows) {
        font->bUseCache = r.bUseCache;
        graphics->bEnableFontCache = r.bDeviceCache;
        font->drawText(V3(), 0xFFFFFFFF, r.flags, r.text);
        EXPECT_EQ(font->pFontCache->findText(r.text) != nullptr, r.bCached) << wideToUtf8(r.text);
    }
}

TEST_F(FontQuadTest, TruncatedTextEndsInDots)
{
    FontQuad* font = loadTestFont();
    const uint32_t dot = symbolColour('.'), a = symbolColour('A');
    auto count = [&](const std::vector<uint32_t>& px, uint32_t colour) {
        return int(std::count(px.begin(), px.end(), colour));
    };
    Renderable placement;
    placement.bSkipVisibility = true;
    placement.setPosition(V3(0, 0, 0));
    // Narrower than "..." (5 wide): the dots alone.
    auto px = draw([&] { font->renderTruncated(placement, 0, 3, u"AAAA"); });
    EXPECT_EQ(count(px, dot), 3);
    EXPECT_EQ(count(px, a), 0);
    // Room for one "A" (5) and the dots.
    px = draw([&] { font->renderTruncated(placement, 0, 12, u"AAAA"); });
    EXPECT_EQ(count(px, a), 4 * 6);
    EXPECT_EQ(count(px, dot), 3);
    EXPECT_EQ(pixel(px, screenX(5), screenY(0)), dot);
    EXPECT_EQ(pixel(px, screenX(9), screenY(0)), dot);
    // Wide enough: the whole text.
    px = draw([&] { font->renderTruncated(placement, 0, 19, u"AAAA"); });
    EXPECT_EQ(count(px, a), 4 * 4 * 6);
    EXPECT_EQ(count(px, dot), 0);
}

TEST_F(FontQuadTest, ShadowsNeedTheHighDetailSetting)
{
    FontQuad* font = loadTestFont();
    for (bool bHighDetail : {false, true}) {
        graphics->bHighDetail = bHighDetail;
        auto px = draw([&] { font->drawTextShadowed(V3(0, 0, 0), 0xFFFFFFFF, V3(3, -20, 0), 0xFF00FF00, u"I"); });
        // drawTextShadowed centres the text with the position at the bottom of the line.
        EXPECT_EQ(pixel(px, screenX(-1), screenY(10)), symbolColour('I'));
        const uint32_t shadow = pixel(px, screenX(2), screenY(-10));
        EXPECT_EQ(shadow, bHighDetail ? 0xFF000000u | (symbolColour('I') & 0x0000FF00u) : CLEARED);
    }
}

TEST_F(FontQuadTest, SystemFontFlagUsesTheFallbackFont)
{
    FontQuad* font = loadTestFont();
    int32_t limit = 1;
    const TextExtentRaw e = font->measureTextRaw(false, &limit, TEXT_USE_GDI, u"Hello");
    ASSERT_NE(font->pFallbackGDI, nullptr);
    EXPECT_EQ(limit, 5);
    EXPECT_EQ(font->pFallbackGDI->pixelHeight, font->fontHeight);
    EXPECT_EQ(font->pFallbackGDI->scale, V3(0.75f, 1.0f, 1.0f));
    EXPECT_EQ(font->pFallbackGDI->systemFont->filePath(),
              "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf");
    EXPECT_EQ(e.height, font->pFallbackGDI->fontHeightRaw);
    EXPECT_EQ(e.width, font->pFallbackGDI->measureTextRaw(nullptr, nullptr, u"Hello").width);
    auto px = draw([&] { font->drawText(V3(0, 0, 0), 0xFFFFFFFF, TEXT_USE_GDI, u"Hello"); });
    EXPECT_GT(std::count_if(px.begin(), px.end(), [](uint32_t p) { return p != CLEARED; }), 10);
}

TEST_F(FontQuadTest, ScaleFollowsTheScreenOnlyWhenFontScaleIsUnlocked)
{
    FontQuad* font = loadTestFont();
    graphics->screenScale = V3(1.5f, 1.5f, 1.0f);
    font->setScaleWithScreen();
    EXPECT_FALSE(font->bScaleWithScreen);
    engine->bFontScaleLocked = 0;
    font->setScaleWithScreen();
    EXPECT_TRUE(font->bScaleWithScreen);
    font->onPresentationChange();
    EXPECT_EQ(font->scale, V3(1.5f, 1.5f, 1.0f));
    EXPECT_EQ(font->fontHeight, 15);
    EXPECT_EQ(font->fontBaseline, 9);
    EXPECT_EQ(font->fontUppercaseLine, 3);
    EXPECT_EQ(font->fontLowercaseLine, 4);
}
