// The string cache: rows per texture, chains for wide strings and their seams, reuse by age,
// recycling of whole chains, the device-loss purge, the time-to-live setting and the fatal
// limits of the cells.
#include "support/FontFixture.h"

#include "engine/core/files/MemoryIniFile.h"
#include "engine/media/fonts/FontCache.h"

#include <algorithm>

using fonttest::Cell;
using fonttest::FontFixture;

namespace
{

class FontCacheTest : public FontFixture
{
protected:
    // A white-on-black strip of `width` texels whose coverage (first byte) is the column modulo
    // 251, so that every copied column can be traced back.
    static std::vector<uint32_t> strip(int width, int height)
    {
        std::vector<uint32_t> rows(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                rows[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000u | uint32_t((x + y) % 251) * 0x010101u;
        return rows;
    }

    static uint32_t texel(FontCacheEntry* entry, int x, int y)
    {
        Texture* t = entry->pQuad->texture;
        return t->getSavedSourceData()->pixel(x, y);
    }

    static int countEntries(FontCache& cache) { return cache.entries.countChildren(); }
};

} // namespace

TEST_F(FontCacheTest, RowsPerTextureFollowTheCellHeight)
{
    struct Row {
        int32_t cellHeight;
        int rows;
    };
    for (Row r : {Row{35, 14}, Row{21, 24}, Row{17, 30}, Row{512, 1}}) {
        FontCache cache(r.cellHeight, r.cellHeight % 2 == 1, u"rows");
        FontCacheEntry* first = cache.createCacheTexture();
        EXPECT_EQ(countEntries(cache), r.rows) << r.cellHeight;
        auto* last = static_cast<FontCacheEntry*>(cache.entries.lastChild);
        EXPECT_EQ(first->cacheBounds.top, 0);
        EXPECT_EQ(last->cacheBounds.top, (r.rows - 1) * r.cellHeight);
        EXPECT_EQ(last->cacheBounds.bottom, r.rows * r.cellHeight);
        EXPECT_EQ(last->cacheBounds.left, 0);
        EXPECT_EQ(last->cacheBounds.right, 512);
        EXPECT_TRUE(first->bPrimaryLine);
        EXPECT_EQ(first->lastUsedFrame, -999);
        // Cleared to transparent white or black, as the owner asked.
        EXPECT_EQ(texel(first, 100, 0), cache.bClearWhite ? 0x00FFFFFFu : 0x00000000u);
    }
    FontCache named(35, true, u"Arial12px");
    named.createCacheTexture();
    named.createCacheTexture();
    auto* second = static_cast<Texture*>(named.textures.lastChild);
    EXPECT_EQ(static_cast<Texture*>(named.textures.firstChild)->name, u"FontCacheTexArial12px[0]");
    EXPECT_EQ(second->name, u"FontCacheTexArial12px[1]");
    EXPECT_EQ(second->realWidth, 512);
    EXPECT_EQ(second->realHeight, 512);
    EXPECT_EQ(countEntries(named), 28);
}

TEST_F(FontCacheTest, CellTallerThanATextureIsFatal)
{
    FontCache cache(513, true, u"tall");
    EXPECT_FATAL(cache.createCacheTexture(), "result!=NULL");
}

TEST_F(FontCacheTest, WideSystemFontStringTakesTwoChainedEntries)
{
    FontCache cache(25, true, u"gdi");
    const std::vector<uint32_t> rows = strip(600, 24);
    FontCacheEntry* first = cache.addTextFromGDI(rows.data(), u"wide", 600, 24);
    ASSERT_NE(first, nullptr);
    FontCacheEntry* second = first->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->next, nullptr);
    EXPECT_EQ(first->text, u"wide");
    EXPECT_TRUE(first->bPrimaryLine);
    EXPECT_TRUE(second->text.empty());
    EXPECT_FALSE(second->bPrimaryLine);
    EXPECT_EQ(cache.findText(u"wide"), first);
    // The continuation's empty text is no string of its own.
    EXPECT_EQ(cache.findText(u""), nullptr);

    // Texels 0..509 and 510..599, each strip's own first column at left + 1.
    const PixelRect& a = first->pQuad->sourceRect;
    EXPECT_EQ(a.left, 1);
    EXPECT_EQ(a.right, 511);
    EXPECT_EQ(a.bottom - a.top, 24);
    const PixelRect& b = second->pQuad->sourceRect;
    EXPECT_EQ(b.left, second->cacheBounds.left + 1);
    EXPECT_EQ(b.right - b.left, 90);
    EXPECT_FLOAT_EQ(first->pQuad->width, 255.0f);
    EXPECT_FLOAT_EQ(second->pQuad->width, 45.0f);

    // Coverage becomes alpha over white; each strip carries its neighbour's column at the seam.
    const int top1 = first->cacheBounds.top, top2 = second->cacheBounds.top;
    for (int x : {0, 1, 200, 509}) {
        EXPECT_EQ(texel(first, x + 1, top1 + 3), (uint32_t((x + 3) % 251) << 24) | 0x00FFFFFFu) << x;
    }
    EXPECT_EQ(texel(first, 511, top1), (uint32_t(510 % 251) << 24) | 0x00FFFFFFu);
    EXPECT_EQ(texel(first, 0, top1), 0x00FFFFFFu);
    EXPECT_EQ(texel(second, 0, top2), (uint32_t(509 % 251) << 24) | 0x00FFFFFFu);
    EXPECT_EQ(texel(second, 1, top2), (uint32_t(510 % 251) << 24) | 0x00FFFFFFu);
    EXPECT_EQ(texel(second, 90, top2), (uint32_t(599 % 251) << 24) | 0x00FFFFFFu);
    EXPECT_EQ(texel(second, 91, top2), 0x00FFFFFFu);
}

TEST_F(FontCacheTest, StringDrawnFrameAfterFrameKeepsItsEntries)
{
    FontCache cache(25, true, u"age");
    const std::vector<uint32_t> rows = strip(40, 24);
    Renderable placement;
    placement.bSkipVisibility = true;

    engine->frameCount = 1;
    FontCacheEntry* kept = cache.addTextFromGDI(rows.data(), u"kept", 40, 24);
    engine->frameCount = 2;
    ASSERT_EQ(cache.findText(u"kept"), kept);
    kept->render(placement);
    EXPECT_EQ(kept->lastUsedFrame, 2);
    // Drawn in the frame before: still reserved.
    engine->frameCount = 3;
    FontCacheEntry* other = cache.addTextFromGDI(rows.data(), u"other", 40, 24);
    EXPECT_NE(other, kept);
    EXPECT_EQ(cache.findText(u"kept"), kept);
    // Two frames without a draw: the next string takes it.
    engine->frameCount = 4;
    FontCacheEntry* third = cache.addTextFromGDI(rows.data(), u"third", 40, 24);
    EXPECT_EQ(third, kept);
    EXPECT_EQ(cache.findText(u"kept"), nullptr);
    EXPECT_EQ(cache.findText(u"third"), kept);
    EXPECT_EQ(cache.textures.countChildren(), 1);
}

TEST_F(FontCacheTest, RecyclingAChainFreesAllItsEntries)
{
    FontCache cache(25, true, u"chain");
    const std::vector<uint32_t> rows = strip(1100, 24);
    engine->frameCount = 1;
    FontCacheEntry* first = cache.addTextFromGDI(rows.data(), u"three cells", 1100, 24);
    FontCacheEntry* second = first->next;
    FontCacheEntry* third = second->next;
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->next, nullptr);

    engine->frameCount = 10;
    // Continuation entries are never handed out on their own: the primary comes first.
    EXPECT_EQ(cache.acquireEntry(), first);
    EXPECT_EQ(first->next, nullptr);
    first->lastUsedFrame = 10;
    for (FontCacheEntry* e : {second, third}) {
        EXPECT_TRUE(e->bPrimaryLine);
        EXPECT_EQ(e->lastUsedFrame, -999);
        EXPECT_EQ(e->next, nullptr);
        EXPECT_EQ(texel(e, 5, e->cacheBounds.top + 2), 0x00FFFFFFu);
    }
    EXPECT_EQ(cache.acquireEntry(), second);
}

TEST_F(FontCacheTest, DeviceLossFromThePausedModeEmptiesTheCache)
{
    FontCache cache(25, true, u"lost");
    const std::vector<uint32_t> rows = strip(40, 24);
    cache.addTextFromGDI(rows.data(), u"a", 40, 24);
    cache.createCacheTexture();
    cache.onZEQmodeChange(MODE_OK, MODE_PAUSED);
    EXPECT_EQ(cache.textures.countChildren(), 2);
    cache.onZEQmodeChange(MODE_PAUSED, MODE_FROZEN);
    EXPECT_EQ(cache.textures.countChildren(), 0);
    EXPECT_EQ(countEntries(cache), 0);
    EXPECT_EQ(cache.findText(u"a"), nullptr);
    cache.addTextFromGDI(rows.data(), u"a", 40, 24);
    EXPECT_EQ(static_cast<Texture*>(cache.textures.firstChild)->name, u"FontCacheTexlost[0]");
    cache.purgeUnused();
    EXPECT_EQ(cache.textures.countChildren(), 0);
}

TEST_F(FontCacheTest, TimeToLiveComesFromTheSettings)
{
    {
        FontCache cache(25, true, u"ttl");
        EXPECT_EQ(cache.ttlFrames, 2);
        EXPECT_EQ(engine->pConfig->getString(u"FontCache", u"cacheTTLframes"), u"2");
    }
    engine->pConfig->setInt(u"FontCache", u"cacheTTLframes", 5);
    EXPECT_EQ(FontCache(25, true, u"ttl").ttlFrames, 5);

    // A setting of 0 would hand a wide string its own first entry again; at least one frame
    // keeps a fresh entry reserved.
    engine->pConfig->setInt(u"FontCache", u"cacheTTLframes", 0);
    FontCache shortLived(25, true, u"ttl");
    EXPECT_EQ(shortLived.ttlFrames, 1);
    const std::vector<uint32_t> rows = strip(600, 24);
    FontCacheEntry* first = shortLived.addTextFromGDI(rows.data(), u"wide", 600, 24);
    ASSERT_NE(first->next, nullptr);
    EXPECT_NE(first->next, first);
    EXPECT_EQ(first->next->next, nullptr);
}

TEST_F(FontCacheTest, CellLimitsAreFatal)
{
    FontCache cache(21, true, u"limits");
    const std::vector<uint32_t> tall = strip(10, 30);
    EXPECT_FATAL(cache.addTextFromGDI(tall.data(), u"tall", 10, 30), "loopHeight<=cacheBounds.height()");

    // A character wider than a whole cell cannot be stored.
    FontQuad* font = makeFont();
    font->spaceWidth = 300;
    font->createFontCache();
    EXPECT_FATAL(font->pFontCache->addTextFromFontQuad(*font, u"    "), "numCharsBlitted>0");
}

TEST_F(FontCacheTest, BitmapFontStringsWiderThanACellContinueInTheNext)
{
    makeSheet(standardCells([](int, Cell& c) { c.widthRaw = 4; }), u"wideTex1");
    FontQuad* font = makeFont();
    font->loadSheets(u"wideTex");
    font->createFontCache();
    // 60 characters of 4 + 1 raw pixels: 600 texels, more than one cell holds.
    const UString text(60, u'H');
    FontCacheEntry* first = font->pFontCache->addTextFromFontQuad(*font, text);
    ASSERT_NE(first->next, nullptr);
    // 50 characters fill 500 texels; the 51st would end at 511, past the usable 510.
    EXPECT_EQ(first->pQuad->sourceRect.right, 1 + 500);
    EXPECT_EQ(first->next->pQuad->sourceRect.right - first->next->pQuad->sourceRect.left, 100);
    EXPECT_EQ(first->pQuad->sourceRect.bottom - first->pQuad->sourceRect.top, 16);
    // Glyph texels are copied as they are, all four channels.
    EXPECT_EQ(texel(first, 1, first->cacheBounds.top), fonttest::symbolColour('H'));
    EXPECT_EQ(texel(first, 9, first->cacheBounds.top), 0x00000000u);

    auto count = [&](const std::vector<uint32_t>& px) {
        return std::count(px.begin(), px.end(), fonttest::symbolColour('H'));
    };
    graphics->clear(0xFF000000u);
    font->drawText(V3(-390, 0, 0), 0xFFFFFFFF, TEXT_NO_CACHE, text);
    auto direct = frame();
    graphics->clear(0xFF000000u);
    font->drawText(V3(-390, 0, 0), 0xFFFFFFFF, 0, text);
    auto cached = frame();
    EXPECT_EQ(count(direct), 60 * 4 * 8);
    EXPECT_EQ(cached, direct);
}

TEST_F(FontCacheTest, ManyStringsAreEachFoundAtTheirOwnEntryUntilRecycledOrPurged)
{
    FontCache cache(25, true, u"many");
    const std::vector<uint32_t> rows = strip(40, 24);
    engine->frameCount = 10;
    std::vector<FontCacheEntry*> added;
    for (int i = 0; i < 200; ++i)
        added.push_back(cache.addTextFromGDI(rows.data(), formatString(u"label %d", i), 40, 24));
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(cache.findText(formatString(u"label %d", i)), added[size_t(i)]) << i;
    EXPECT_EQ(cache.findText(u"label 200"), nullptr);
    // Three frames on, a new string recycles the first free entry; only its old text is gone.
    engine->frameCount = 13;
    FontCacheEntry* reused = cache.addTextFromGDI(rows.data(), u"new", 40, 24);
    EXPECT_EQ(reused, added[0]);
    EXPECT_EQ(cache.findText(u"label 0"), nullptr);
    EXPECT_EQ(cache.findText(u"new"), reused);
    EXPECT_EQ(cache.findText(u"label 1"), added[1]);
    cache.purgeUnused();
    EXPECT_EQ(cache.findText(u"new"), nullptr);
    EXPECT_EQ(cache.findText(u"label 1"), nullptr);
}
