// Whole strings pre-rendered into textures, so that a string drawn frame after frame costs one
// quad per cell instead of one per letter or one rasterisation per frame. A cache is a pool of
// equal horizontal cells ("entries") on 512 × 512-texel textures made as needed; a string takes
// one entry, or a chain of entries when it is wider than a cell. An entry no string has drawn for
// a few frames (the "cacheTTLframes" setting) is recycled. Units are texels: a raw font pixel is
// 2 × 2 texels.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/UString.h"
#include "engine/media/graphics/PixelRect.h"
#include "engine/media/graphics/Renderable.h"

#include <cstdint>
#include <unordered_map>

class FontCache;
class FontQuad;
class Quad;
class Texture;

class FontCacheEntry : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    // An entry on the cell `bounds` of one of `cache`'s textures.
    FontCacheEntry(FontCache* cache, Texture* texture, const PixelRect& bounds);
    ~FontCacheEntry() override;

    // Copies the glyphs of as many characters as fit; returns how many.
    int32_t fillCacheFromFontQuad(FontQuad& font, const UString& text);
    // Copies one piece of a rasterised string (32-bit rows, coverage in the first byte) as alpha.
    void fillCacheFromGDI(const uint32_t* rows, int32_t width, int32_t height, const PixelRect& piece);
    // Frees the entry and the rest of its chain.
    void reset();
    // Draws the used part of the cell at the placement's origin, in its colour and frame.
    void render(Renderable& placement);

    bool bPrimaryLine = true;
    FontCacheEntry* next = nullptr;
    int32_t lastUsedFrame = -999;
    UString text;
    Quad* pQuad = nullptr;
    PixelRect cacheBounds;

private:
    FontCache* pCache;
    Texture* pTexture;
};

class FontCache : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t TEXTURE_SIZE = 512;
    // Texels of a rasterised string that one cell takes: the cell less a border column each side.
    static constexpr int32_t GDI_PIECE_WIDTH = 510;

    FontCache(int32_t cellHeight, bool bClearWhite, const UString& name);
    // The entries, then the textures.
    ~FontCache() override;

    // The primary entry holding exactly this string, or null.
    FontCacheEntry* findText(const UString& text);
    FontCacheEntry* addTextFromFontQuad(FontQuad& font, const UString& text);
    FontCacheEntry* addTextFromGDI(const uint32_t* rows, const UString& text, int32_t width, int32_t height);
    FontCacheEntry* acquireEntry();
    FontCacheEntry* createCacheTexture();

    // A lost device takes the textures with it: everything is dropped and made again on use.
    void onZEQmodeChange(int oldMode, int newMode) override;
    void purgeUnused() override;

    // Engine frame number used for ages.
    static int32_t currentFrame();

    UString name;
    int32_t cellHeight;
    bool bClearWhite;
    int32_t ttlFrames = 2;
    ZeqBase textures;
    ZeqBase entries;

private:
    friend class FontCacheEntry;
    void releaseAll();
    // The primary entry of each cached string: a lookup costs the same however many strings
    // are cached.
    void indexText(FontCacheEntry* entry);
    std::unordered_map<UString, FontCacheEntry*> textIndex;
    Renderable drawer;
};
