// The content build's font step as the build runs it, and the game's five fonts loaded from its
// output the way the loader's font steps load them: same bytes on every run, sheets that satisfy
// every check the fonts make at start-up, the metrics the loader's settings rely on, letters that
// advance by the ink they draw, composite letters placed over their base, the archive beside the
// program holding the sheets, and a headless screenshot of text labels compared with a stored
// reference.
#include "engine/core/files/FileManager.h"
#include "engine/media/fonts/CodePage.h"
#include "engine/media/fonts/FontCache.h"
#include "engine/media/fonts/TextLabel.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/SkinSheet.h"
#include "engine/media/images/Texture.h"
#include "support/FontFixture.h"

#include "../ToolRun.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace
{

const char* const kSheets[] = {
    "gfx/font/1252/font-tiny-1.tga",        "gfx/font/1252/font-small-1.tga", "gfx/font/1252/font-small-outline-1.tga",
    "gfx/font/1252/font-medium-1.tga",      "gfx/font/1252/font-large-1.tga", "gfx/font/font-tiny-GUIsymbols.tga",
    "gfx/font/font-tiny-editorsymbols.tga",
};

struct FontSetting {
    const char16_t* name;
    const char16_t* sheets; // the texture base name
    const char16_t* folder;
    bool bClearWhite, bUseCache;
    int32_t spaceWidth, letterSpacing, upperLine, lowerLine;
    int32_t outline; // raw pixels of black outline around the letters
};

// The loader's settings of the four fonts that load their sheets by base name.
const FontSetting kFonts[] = {
    {u"fontSmall", u"fontSmallTex", u"font-small", true, true, 3, 1, 2, 4, 0},
    {u"fontSmallOutline", u"fontSmallOutlineTex", u"font-small-outline", false, true, 3, -1, 3, 5, 1},
    {u"fontMedium", u"fontMediumTex", u"font-medium", true, true, 6, 1, 4, 9, 0},
    {u"fontLarge", u"fontLargeTex", u"font-large", false, false, 12, -2, 9, 19, 2},
};

class FontSheetsTest : public fonttest::FontFixture
{
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        for (const char* tool : {"kz5fontsheets", "sheetc", "wadtool"})
            ASSERT_TRUE(fs::exists(toolrun::toolPath(tool))) << tool;
    }

    void TearDown() override
    {
        // The fonts go before the sheets their glyphs point into.
        loaded.clear();
        fonts.clear();
        textures.clear();
        engine->pFileManager = nullptr;
        files.reset();
        FontFixture::TearDown();
    }

    // The step and the sheet compiler into `root`/data, then the archive `root`/KZ5.dat.hq2x.
    void build(const std::string& root) { toolrun::buildContent(dir, "kz5fontsheets", root); }

    Texture* loadTexture(const UString& file, int flags, const UString& name)
    {
        textures.push_back(std::make_unique<Texture>(file, flags));
        resources->addResource(textures.back().get(), name);
        return textures.back().get();
    }

    // What the loader's step does for one font folder: every numbered sheet and extra sheet of
    // the code page, falling back to 1252.
    void fontRes(const UString& baseName, const UString& folder, UString codePage)
    {
        if (codePage.empty()) codePage = language->getString(STR_LANGUAGECODEPAGE);
        for (int n = 1;; ++n) {
            const UString file = formatString(u"gfx/font/%s/%s-%d.tga", codePage.c_str(), folder.c_str(), n);
            if (!files->fileExists(file)) break;
            loadTexture(file, 14, formatString(u"%s%d", baseName.c_str(), n));
        }
        for (int n = 1;; ++n) {
            const UString file = formatString(u"gfx/font/%s/extra-%s-%d.tga", codePage.c_str(), folder.c_str(), n);
            if (!files->fileExists(file)) break;
            loadTexture(file, 10, formatString(u"%sExtra%d", baseName.c_str(), n));
        }
        if (!resources->find(false, baseName + u"1")) {
            ASSERT_NE(codePage, u"1252") << "Could not find any 8-bit glyphs for font '" << N(folder) << "'";
            fontRes(baseName, folder, u"1252");
        }
    }

    // The loader's font steps, on the archive built into `root`.
    void loadFonts(const std::string& root)
    {
        files = std::make_unique<FileManager>();
        files->rootFolder = W(root + "/");
        engine->pFileManager = files.get();
        engine->bVerifyFiles = false;
        files->useWad(u"KZ5.dat");

        fontRes(u"fontTinyTex", u"font-tiny", u"");
        for (const FontSetting& f : kFonts)
            fontRes(f.sheets, f.folder, u"");
        loadTexture(u"gfx/font/font-tiny-GUIsymbols.tga", 10, u"fontTinyGUIsymbolsTex");
        loadTexture(u"gfx/font/font-tiny-editorsymbols.tga", 10, u"fontTinyEditorSymbolsTex");

        auto tiny = std::make_unique<FontQuad>();
        tiny->bClearWhite = true;
        tiny->spaceWidth = 3;
        tiny->letterSpacing = 1;
        tiny->addSourceTexture(resources->find<Texture>(true, u"fontTinyTex1"), 33, false);
        tiny->addSourceTexture(resources->find<Texture>(true, u"fontTinyGUIsymbolsTex"), 0, true);
        tiny->addSourceTexture(resources->find<Texture>(true, u"fontTinyEditorSymbolsTex"), 128, true);
        tiny->setScaleWithScreen();
        tiny->createFontCache();
        loaded[u"fontTiny"] = std::move(tiny);

        for (const FontSetting& f : kFonts) {
            auto font = std::make_unique<FontQuad>();
            font->bClearWhite = f.bClearWhite;
            font->bUseCache = f.bUseCache;
            font->spaceWidth = f.spaceWidth;
            font->letterSpacing = f.letterSpacing;
            font->fontUppercaseLineRaw = f.upperLine;
            font->fontLowercaseLineRaw = f.lowerLine;
            font->loadSheets(f.sheets);
            font->setupCodePage();
            font->onLoaded();
            font->setScaleWithScreen();
            font->createFontCache();
            loaded[f.name] = std::move(font);
        }
    }

    FontQuad* font(const UString& name) { return loaded.at(name).get(); }

    // Rows and columns of the frame whose pixels differ from the background.
    struct Box {
        int left = 800, top = 480, right = -1, bottom = -1;
    };
    static Box litBox(const std::vector<uint32_t>& px, uint32_t background = 0xFF000000u)
    {
        Box b;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 800; ++x)
                if (px[size_t(y) * 800 + size_t(x)] != background) {
                    b.left = std::min(b.left, x);
                    b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    }

    std::vector<uint32_t> drawn(FontQuad* f, const UString& text, TextAlignFlags flags = 0)
    {
        graphics->clear(0xFF000000u);
        f->drawText(V3(0, 0, 0), 0xFFFFFFFF, flags, text);
        return frame();
    }

    std::unique_ptr<FileManager> files;
    std::vector<std::unique_ptr<Texture>> textures;
    std::map<UString, std::unique_ptr<FontQuad>> loaded;
};

} // namespace

TEST_F(FontSheetsTest, SameBytesOnEveryRunWithEverySheetListed)
{
    build(dir + "/first");
    build(dir + "/second");
    const auto first = toolrun::filesUnder(dir + "/first");
    const auto second = toolrun::filesUnder(dir + "/second");
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first)
        EXPECT_TRUE(second.count(name) && second.at(name) == bytes) << name << " differs between two runs";
    const std::string& list = first.at("list");
    for (const char* sheet : kSheets) {
        EXPECT_NE(list.find(std::string(sheet) + "\n"), std::string::npos) << sheet;
        EXPECT_TRUE(first.count(std::string("data/") + sheet + ".ini.preload")) << sheet;
    }
}

TEST_F(FontSheetsTest, FiveFontsLoadAsTheLoaderLoadsThem)
{
    build(dir + "/out");
    loadFonts(dir + "/out");
    const CodePageTable table = builtinCodePage(u"1252");
    for (const auto& [name, f] : loaded) {
        SCOPED_TRACE(N(name));
        EXPECT_GT(f->fontHeightRaw, 0);
        EXPECT_GT(f->fontBaselineRaw, 0);
        EXPECT_LE(f->fontBaselineRaw, f->fontHeightRaw);
        // A cache cell holds a line, and a texture holds at least one cell.
        EXPECT_LE(f->pFontCache->cellHeight, 512);
        const TextExtentRaw empty = f->measureTextRaw(false, nullptr, 0, u"");
        EXPECT_EQ(empty.width, 0);
        EXPECT_EQ(empty.height, f->fontHeightRaw);
        EXPECT_EQ(f->measureTextRaw(false, nullptr, 0, u" ").width, f->spaceWidth);
        EXPECT_EQ(f->getGlyph(' ').pBaseQuad, nullptr);
        // Every character of the code page it carries has a glyph (a blank one where the code
        // page leaves the byte undefined).
        const bool bTiny = name == u"fontTiny";
        for (uint32_t s = 0x21; s < (bTiny ? 0x81u : 0x100u); ++s)
            EXPECT_NE(f->getGlyph(table.codePoints[s]).pBaseQuad, nullptr) << std::hex << s;
        // The symbol glyphs below the space.
        for (uint16_t code = 1; code <= 16; ++code)
            EXPECT_NE(f->getGlyph(code).pBaseQuad, nullptr) << code;
        if (!bTiny) {
            // Composite letters: 376 is "Y" with the diaeresis.
            EXPECT_EQ(f->getGlyph(376).pBaseQuad, f->getGlyph(89).pBaseQuad);
            EXPECT_EQ(f->getGlyph(376).pAccentQuad, f->getGlyph(168).pBaseQuad);
        }
    }
    FontQuad* tiny = font(u"fontTiny");
    for (uint16_t mark = 0x80; mark <= 0x83; ++mark)
        EXPECT_NE(tiny->getGlyph(mark).pBaseQuad, nullptr) << mark;
    EXPECT_NE(tiny->getGlyph(0x20AC).pBaseQuad, nullptr);
    // The tiny font's lines fit the statistics panel's ten units.
    EXPECT_LE(tiny->fontHeightRaw, 10);
    EXPECT_FALSE(font(u"fontLarge")->bUseCache);
}

TEST_F(FontSheetsTest, LinesTheLoaderSetsMatchTheGlyphs)
{
    build(dir + "/out");
    loadFonts(dir + "/out");
    for (const FontSetting& s : kFonts) {
        SCOPED_TRACE(N(s.name));
        FontQuad* f = font(s.name);
        // The text's top row is the cell top: capitals begin `upperLine` pixels below it, small
        // letters `lowerLine` pixels below it, within a pixel of the outline.
        const Box capital = litBox(drawn(f, u"H"));
        const Box small = litBox(drawn(f, u"x"));
        const Box base = litBox(drawn(f, u"E"));
        const Box accented = litBox(drawn(f, u"\u00C9"));
        const Box lower = litBox(drawn(f, u"\u00E9"));
        const int top = screenY(0);
        EXPECT_NEAR(capital.top - top, s.upperLine, 1.0);
        EXPECT_NEAR(small.top - top, s.lowerLine, 1.0);
        // "A" ends at the baseline, below its outline.
        EXPECT_EQ(capital.bottom - top + 1 + s.outline, f->fontBaselineRaw);
        // A composite's accent sits just above its letter: over it, not on it.
        EXPECT_LT(accented.top, base.top - 1);
        EXPECT_GE(accented.top, base.top - (base.bottom - base.top));
        EXPECT_LT(lower.top, small.top - 1);
    }
}

TEST_F(FontSheetsTest, EveryLetterAdvancesByTheInkItDraws)
{
    // A letter advances by its cell's width in raw pixels plus the letter spacing. The first and
    // last raw pixel columns of every cell must show ink (a texel at least half covered, the
    // outline counting as ink): a column that shows next to nothing is a gap after the letter
    // that no other letter has.
    build(dir + "/out");
    loadFonts(dir + "/out");
    const CodePageTable table = builtinCodePage(u"1252");
    int checked = 0;
    for (const auto& [name, f] : loaded) {
        SCOPED_TRACE(N(name));
        const uint32_t last = name == u"fontTiny" ? 0x81u : 0x100u;
        for (uint32_t symbol = 0x21; symbol < last; ++symbol) {
            const FontSymbol& glyph = f->getGlyph(table.codePoints[symbol]);
            if (!glyph.pBaseQuad) continue;
            const PixelRect& cell = glyph.pBaseQuad->sourceRect;
            const MemoryImageFile* sheet = glyph.pBaseQuad->texture->getSavedSourceData();
            auto strongest = [&](int x) {
                uint32_t best = 0;
                for (int y = cell.top; y < cell.bottom; ++y)
                    best = std::max(best, sheet->pixel(x, y) >> 24);
                return best;
            };
            uint32_t all = 0;
            for (int x = cell.left; x < cell.right; ++x)
                all = std::max(all, strongest(x));
            if (all == 0) continue; // a byte the code page leaves undefined: nothing to draw
            ASSERT_EQ(cell.width() % 2, 0) << std::hex << symbol;
            EXPECT_EQ(glyph.pBaseQuad->width * 2, float(cell.width())) << std::hex << symbol;
            EXPECT_GE(std::max(strongest(cell.left), strongest(cell.left + 1)), 0x80u)
                << "nothing drawn in the first raw pixel of symbol " << std::hex << symbol;
            EXPECT_GE(std::max(strongest(cell.right - 2), strongest(cell.right - 1)), 0x80u)
                << "nothing drawn in the last raw pixel of symbol " << std::hex << symbol;
            ++checked;
        }
    }
    EXPECT_GT(checked, 900);
}

TEST_F(FontSheetsTest, TruncatedTextNarrowerThanTheDotsShowsTheDots)
{
    build(dir + "/out");
    loadFonts(dir + "/out");
    FontQuad* f = font(u"fontMedium");
    Renderable placement;
    placement.bSkipVisibility = true;
    placement.setPosition(V3());
    graphics->clear(0xFF000000u);
    f->renderTruncated(placement, 0, 2, u"Truncated text");
    const auto truncated = frame();
    EXPECT_EQ(truncated, drawn(f, u"..."));
    // With room for a few letters the text keeps its start and ends in dots.
    const int32_t room = int32_t(f->measureText(false, nullptr, 0, u"Trun...").width) + 1;
    graphics->clear(0xFF000000u);
    f->renderTruncated(placement, 0, room, u"Truncated text");
    EXPECT_EQ(frame(), drawn(f, u"Trun..."));
}

TEST_F(FontSheetsTest, ArchivesBesideTheProgramHoldTheSheets)
{
    // The code page's sheets lie in the code page's archive, where the font steps look; the
    // symbol sheets, loaded after the main archive is mounted again, in the main archive.
    build(dir + "/out");
    std::map<std::string, std::string> main, codePage;
    ASSERT_NO_FATAL_FAILURE(toolrun::unpackArchive(toolrun::toolPath("KZ5.dat.hq2x"), main));
    ASSERT_NO_FATAL_FAILURE(toolrun::unpackArchive(toolrun::toolPath("KZ5.dat.1252.hq2x"), codePage));
    for (const char* sheet : kSheets) {
        const bool bCodePage = std::string(sheet).rfind("gfx/font/1252/", 0) == 0;
        const auto& contents = bCodePage ? codePage : main;
        for (const std::string& name : {std::string(sheet), std::string(sheet) + ".ini.preload"}) {
            ASSERT_TRUE(contents.count(name)) << name;
            EXPECT_FALSE((bCodePage ? main : codePage).count(name)) << name << " lies in both archives";
            EXPECT_TRUE(contents.at(name) == testsupport::readBytes(dir + "/out/data/" + name)) << name;
        }
    }
    EXPECT_TRUE(codePage.count("gfx/font/1252/1252.codepointLUT.bin"));
}

TEST_F(FontSheetsTest, LabelScreenshotMatchesTheReference)
{
    build(dir + "/out");
    loadFonts(dir + "/out");
    graphics->bHighDetail = true;
    graphics->clear(0xFF203040u);
    struct Line {
        const char16_t* font;
        const char16_t* text;
        float y;
        UColor colour;
    };
    const Line lines[] = {
        {u"fontLarge", u"WAVE 12", 120, 0xFFFFD040},
        {u"fontMedium", u"\u00C9t\u00E9 quick fox", 62, 0xFFFFFFFF},
        {u"fontSmallOutline", u"Score: 1,250,000", 30, 0xFF80FF80},
        {u"fontSmall", u"Press \x1E{ffff00}F1\x1E{000001} to chat \x01\x0E\x0F", 12, 0xFFC0C0FF},
        {u"fontTiny", u"tiny: shotsFired 42 \x80\x81\x82\x83", -4, 0xFFFFFFFF},
    };
    for (const Line& l : lines) {
        TextLabel label(V3(0, l.y, 0), l.text, font(l.font), l.colour);
        label.flags = TEXT_CENTER_X;
        TextBlock block(label, 780);
        block.render();
    }
    std::unique_ptr<CapturedImage> shot(graphics->captureBackBuffer());

    // The labels lie inside this part of the frame; it is what the reference holds.
    constexpr int LEFT = 280, TOP = 112, WIDTH = 240, HEIGHT = 152;
    const uint32_t background = 0xFF203040u;
    const std::string reference =
        std::string(std::getenv("KZ5_TEST_SOURCE_DIR")) + "/tests/tools/fontsheets/label-reference.tga";
    if (std::getenv("KZ5_UPDATE_REFERENCE")) {
        MemoryImageFile out(WIDTH, HEIGHT);
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x)
                out.pixel(x, y) = shot->at(LEFT + x, TOP + y);
        out.saveImageTGA(W(reference));
    }
    FileManager disk;
    disk.bUseWad = false;
    MemoryImageFile expected(disk, W(reference), 0);
    ASSERT_EQ(expected.width, WIDTH);
    ASSERT_EQ(expected.height, HEIGHT);
    // Rasterisers may round a little differently; a glyph that moved or went missing does not
    // pass.
    int differing = 0, lit = 0, stray = 0;
    for (int y = 0; y < shot->height; ++y) {
        for (int x = 0; x < shot->width; ++x) {
            const uint32_t a = shot->at(x, y);
            const bool bInside = x >= LEFT && x < LEFT + WIDTH && y >= TOP && y < TOP + HEIGHT;
            if (!bInside) {
                stray += a != background;
                continue;
            }
            const uint32_t b = expected.pixel(x - LEFT, y - TOP);
            int worst = 0;
            for (int shift : {0, 8, 16})
                worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
            differing += worst > 24;
            lit += a != background;
        }
    }
    EXPECT_EQ(stray, 0) << "pixels drawn outside the labels' part of the frame";
    EXPECT_LT(differing, 40) << "pixels that differ from the reference";
    EXPECT_GT(lit, 4000) << "the labels drew their glyphs";
}
