// The string cache: cells on 512 × 512 textures, chains for wide strings, reuse by age, and the
// copies of bitmap-font glyphs and system-font strips into the cells.
#include "engine/media/fonts/FontCache.h"

#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/files/SettingsTable.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"

#include <algorithm>

// Keeps whole strings as images in cells of shared textures and hands back the entry, or chain of
// entries, that draws them. A caller tries findText first and on a miss calls addTextFromFontQuad
// or addTextFromGDI, which take cells from acquireEntry, fill them and link them through next.
// Filling or drawing an entry stamps it with the current frame, and acquireEntry reuses a chain
// once its first entry has gone ttlFrames without a stamp. The text index points into the entries,
// so reset and releaseAll drop a string from it together with its cells.
ZEQ_REGISTER_CLASS_NO_FACTORY(FontCache, ZeqBase);
ZEQ_REGISTER_CLASS_NO_FACTORY(FontCacheEntry, ZeqBase);

namespace
{

constexpr int CACHE_TEXTURE_FLAGS = 0x04 | 0x08; // up to 1024 on small hardware; keep the image

} // namespace

int32_t FontCache::currentFrame()
{
    // Without the engine services the frame stays 0, so stamped entries do not age.
    return zeq ? zeq->frameCount : 0;
}

FontCache::FontCache(int32_t cellHeight_, bool bClearWhite_, const UString& name_)
    : name(name_), cellHeight(cellHeight_), bClearWhite(bClearWhite_)
{
    drawer.bSkipVisibility = true;
    // An hour of frames at 60 per second is longer than any text stays unused on purpose; 0 is
    // taken as 1 below.
    static const SettingRange FONT_CACHE_SETTINGS[] = {intSetting(u"cacheTTLframes", 2, 0, 216000)};
    if (zeq && zeq->pConfig)
        ttlFrames = SettingsReader(*zeq->pConfig, u"FontCache")
                        .readInt(SettingsReader::row(FONT_CACHE_SETTINGS, u"cacheTTLframes"));
    // An entry filled in this frame must stay reserved at least until the frame ends: with a
    // shorter life a wide string would take its own first entry again and chain it to itself.
    ttlFrames = std::max(ttlFrames, 1);
}

FontCache::~FontCache()
{
    releaseAll();
}

void FontCache::releaseAll()
{
    // The index holds bare pointers to the entries, and the entries hold bare pointers to the
    // textures, so they go in this order.
    textIndex.clear();
    entries.deleteChildren();
    textures.deleteChildren();
}

void FontCache::onZEQmodeChange(int oldMode, int newMode)
{
    // Entry pointers die here. A caller therefore looks its string up again for each draw instead
    // of keeping the entry.
    if (oldMode == MODE_PAUSED && newMode == MODE_FROZEN) releaseAll();
}

void FontCache::purgeUnused()
{
    // Drops all entries, even those drawn in the current frame.
    releaseAll();
}

FontCacheEntry* FontCache::createCacheTexture()
{
    // Whole cells only: a cell height of 41 gives 512 / 41 = 12 rows and leaves the last 20 texel
    // rows unused. A height above 512 gives no row at all, which the assertion below catches.
    const int32_t rows = TEXTURE_SIZE / cellHeight;
    auto* texture = new Texture(TEXTURE_SIZE, TEXTURE_SIZE, CACHE_TEXTURE_FLAGS);
    texture->name = formatString(u"FontCacheTex%s[%d]", name.c_str(), textures.countChildren());
    textures.addChild(texture);
    MemoryImageFile* image = texture->getSavedSourceData();
    image->clear(nullptr, bClearWhite);
    texture->copyImageData(image, nullptr, nullptr);

    FontCacheEntry* result = nullptr;
    for (int32_t r = 0; r < rows; ++r) {
        PixelRect bounds;
        bounds.left = 0;
        bounds.top = r * cellHeight;
        bounds.bottom = (r + 1) * cellHeight;
        bounds.right = TEXTURE_SIZE;
        auto* entry = new FontCacheEntry(this, texture, bounds);
        entries.addChild(entry);
        // The top cell goes to the caller; the others wait in the list as free entries.
        if (!result) result = entry;
    }
    ZEQ_ASSERT_TEXT(result != nullptr, "result!=NULL");
    return result;
}

FontCacheEntry* FontCache::acquireEntry()
{
    const int32_t frame = currentFrame();
    for (BasicLink* link = entries.firstChild; link; link = link->next) {
        auto* entry = static_cast<FontCacheEntry*>(link);
        // Continuation entries are passed over because they are freed through the first entry of
        // their chain. With ttlFrames 2, an entry stamped in frame 10 can be taken from frame 12
        // on.
        if (entry->bPrimaryLine && entry->lastUsedFrame + ttlFrames <= frame) {
            entry->reset();
            return entry;
        }
    }
    return createCacheTexture();
}

FontCacheEntry* FontCache::findText(const UString& text)
{
    // Free and continuation entries hold the empty text: an empty string is never cached.
    if (text.empty()) return nullptr;
    auto it = textIndex.find(text);
    if (it == textIndex.end()) return nullptr;
    ZEQ_ASSERT_TEXT(it->second->bPrimaryLine, "_o->bPrimaryLine");
    return it->second;
}

void FontCache::indexText(FontCacheEntry* entry)
{
    // A string cached twice is found at its first entry, as long as that one holds it.
    if (!entry->text.empty()) textIndex.emplace(entry->text, entry);
}

FontCacheEntry* FontCache::addTextFromFontQuad(FontQuad& font, const UString& text)
{
    FontCacheEntry* first = nullptr;
    FontCacheEntry* previous = nullptr;
    UString remaining = text;
    // Each pass fills one cell and cuts the stored characters off the front. The first entry keeps
    // the full text, since that is the lookup key for the whole chain.
    while (!remaining.empty()) {
        FontCacheEntry* entry = acquireEntry();
        if (previous) {
            previous->next = entry;
            // As long as this is false acquireEntry cannot give the cell away while the first
            // entry still chains to it.
            entry->bPrimaryLine = false;
        } else {
            first = entry;
            entry->text = text;
            indexText(entry);
        }
        const int32_t stored = entry->fillCacheFromFontQuad(font, remaining);
        remaining.erase(0, static_cast<size_t>(stored));
        previous = entry;
    }
    return first;
}

FontCacheEntry* FontCache::addTextFromGDI(const uint32_t* rows, const UString& text, int32_t width, int32_t height)
{
    FontCacheEntry* first = nullptr;
    FontCacheEntry* previous = nullptr;
    int32_t x0 = 0;
    // A strip 1200 texels wide becomes the pieces 0 to 510, 510 to 1020 and 1020 to 1200, one
    // entry each.
    do {
        const int32_t x1 = std::min(x0 + GDI_PIECE_WIDTH, width);
        FontCacheEntry* entry = acquireEntry();
        if (previous) {
            previous->next = entry;
            entry->bPrimaryLine = false;
        } else {
            first = entry;
            entry->text = text;
            indexText(entry);
        }
        PixelRect piece;
        piece.left = x0;
        piece.top = 0;
        piece.bottom = height;
        piece.right = x1;
        entry->fillCacheFromGDI(rows, width, height, piece);
        previous = entry;
        x0 += GDI_PIECE_WIDTH;
    } while (x0 < width);
    return first;
}

FontCacheEntry::FontCacheEntry(FontCache* cache, Texture* texture, const PixelRect& bounds)
    : cacheBounds(bounds), pCache(cache), pTexture(texture)
{
    // The quad belongs to the entry and is deleted with it; the texture belongs to the cache.
    pQuad = new Quad();
    pQuad->texture = texture;
}

FontCacheEntry::~FontCacheEntry()
{
    delete pQuad;
    pQuad = nullptr;
}

void FontCacheEntry::reset()
{
    // Clears the saved image; the texture follows when the cell is next filled. fillCacheFromGDI
    // depends on a cleared cell, because it writes nothing but alpha.
    pTexture->getSavedSourceData()->clear(&cacheBounds, true);
    if (!text.empty()) {
        auto it = pCache->textIndex.find(text);
        // The index may hold another entry for the same text, so the mapping is erased only if it
        // leads here.
        if (it != pCache->textIndex.end() && it->second == this) pCache->textIndex.erase(it);
    }
    text.clear();
    bPrimaryLine = true;
    lastUsedFrame = -999;
    if (next) {
        // The recursion turns each continuation back into a free primary entry, ready for
        // acquireEntry.
        next->reset();
        next = nullptr;
    }
}

int32_t FontCacheEntry::fillCacheFromFontQuad(FontQuad& font, const UString& chars)
{
    lastUsedFrame = FontCache::currentFrame();
    MemoryImageFile* image = pTexture->getSavedSourceData();
    image->clear(&cacheBounds, font.bClearWhite);

    int32_t penX = cacheBounds.left + 1;
    const int32_t limit = cacheBounds.right - 1;
    const int32_t penY = cacheBounds.top;
    int32_t stored = 0;
    for (UChar c : chars) {
        const FontSymbol& sym = font.peekGlyph(c);
        // Raw pixels become texels by doubling. The lower bound of 0 keeps strongly negative
        // letter spacing from moving the pen backwards.
        const int32_t advance = std::max(0, 2 * font.advanceOf(sym, true));
        // With an advance of 40 the pen goes from 1 to 481 in 12 characters; a thirteenth would
        // reach 521, past the limit of 511, and is left for the next cell.
        if (penX + advance >= limit) break;
        if (sym.pBaseQuad) {
            MemoryImageFile* glyphs = sym.pBaseQuad->texture->getSavedSourceData();
            PixelRect source = sym.pBaseQuad->sourceRect;
            // A glyph wider than its advance (negative letter spacing) may reach past the cell;
            // what lies beyond would be covered by the next glyph or is outside the strip.
            source.right = std::min(source.right, source.left + (cacheBounds.right - penX));
            source.bottom = std::min(source.bottom, source.top + cacheBounds.height());
            PixelPoint at{penX, penY};
            if (source.width() > 0 && source.height() > 0) image->blit(glyphs, &source, &at);
        }
        ++stored;
        penX += advance;
    }
    // With nothing stored, the caller's remaining text would not shrink and its loop would not
    // end.
    ZEQ_ASSERT_TEXT(stored > 0, "numCharsBlitted>0");

    PixelRect used;
    used.left = cacheBounds.left + 1;
    used.top = cacheBounds.top;
    used.bottom = cacheBounds.top + 2 * font.fontHeightRaw;
    used.right = penX;
    pQuad->setSourceRect(used);
    pQuad->setOriginAnchor(7);
    PixelPoint at{cacheBounds.left, cacheBounds.top};
    pTexture->copyImageData(image, &cacheBounds, &at);
    return stored;
}

void FontCacheEntry::fillCacheFromGDI(const uint32_t* rows, int32_t width, int32_t height, const PixelRect& piece)
{
    lastUsedFrame = FontCache::currentFrame();
    // On each inner side one more column of the strip is copied, outside the drawn part, so that
    // filtering at a seam finds the real neighbour. For the piece 510 to 1020 of a strip 1200
    // wide, source columns 509 to 1020 land in cell columns 0 to 511, and the piece itself takes 1
    // to 510.
    const int32_t srcLeft = piece.left > 0 ? piece.left - 1 : piece.left;
    const int32_t srcRight = piece.right < width ? piece.right + 1 : piece.right;
    const int32_t destLeft = piece.left > 0 ? cacheBounds.left : cacheBounds.left + 1;
    const int32_t destTop = cacheBounds.top;

    MemoryImageFile* image = pTexture->getSavedSourceData();
    ZEQ_ASSERT_TEXT(image != nullptr, "pDestMIF!=NULL");
    const int32_t loopWidth = srcRight - srcLeft;
    const int32_t loopHeight = piece.height();
    ZEQ_ASSERT_TEXT(loopWidth <= cacheBounds.width(), "loopWidth<=cacheBounds.width()");
    ZEQ_ASSERT_TEXT(loopHeight <= cacheBounds.height(), "loopHeight<=cacheBounds.height()");
    // The strip's own first column sits at left + 1; a continuation brings the column before it.
    const int32_t clippedWidth = std::min(loopWidth, image->width - destLeft);
    // The low byte of each source pixel becomes alpha. The colour bits left by the clear are kept.
    for (int32_t y = 0; y < loopHeight; ++y) {
        const uint32_t* src = rows + size_t(piece.top + y) * size_t(width) + size_t(srcLeft);
        uint32_t* dst = image->pImageData + size_t(destTop + y) * size_t(image->width) + size_t(destLeft);
        for (int32_t x = 0; x < clippedWidth; ++x)
            dst[x] = (dst[x] & 0x00FFFFFFu) | ((src[x] & 0xFFu) << 24);
    }

    PixelRect used;
    used.left = cacheBounds.left + 1;
    used.top = cacheBounds.top;
    used.bottom = cacheBounds.top + loopHeight;
    used.right = cacheBounds.left + 1 + piece.width();
    pQuad->setSourceRect(used);
    pQuad->setOriginAnchor(7);
    PixelPoint at{cacheBounds.left, cacheBounds.top};
    pTexture->copyImageData(image, &cacheBounds, &at);
}

void FontCacheEntry::render(Renderable& placement)
{
    Renderable& d = pCache->drawer;
    d.color = placement.color;
    // The placement's transform is read as it stands, so the caller brings it up to date before
    // calling.
    d.postMatrix = placement.xform;
    d.pSkin = pQuad;
    d.position = V3();
    d.scale = V3(1.0f, 1.0f, 1.0f);
    d.updateXform();
    d.render();
    // In a chain, the first entry's stamp alone decides when the cells are reused.
    lastUsedFrame = FontCache::currentFrame();
}
