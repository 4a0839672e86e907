// Text in a system font: a whole string is rasterised white on black at twice its raw size,
// kept in the font's string cache and drawn as the cached strips, with the alignment flags of
// the bitmap font. The faces the engine asks for by their classic names resolve to the free
// fonts the set-up installs ("Arial" to Liberation Sans, "Impact" to DejaVu Sans Condensed Bold);
// any other name goes to fontconfig as it is.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/UColor.h"
#include "engine/core/text/UString.h"
#include "engine/core/text/V3.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/graphics/Renderable.h"

#include <cstdint>
#include <memory>
#include <vector>

class FontCache;
class FontCacheEntry;

namespace platform
{
class SystemFont;
}

class FontGDI : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    // Face names must be shorter than 31 characters.
    static constexpr size_t MAX_FACE_NAME = 31;

    FontGDI(int32_t pixelHeight, const V3& scale, const UString& fontName);
    // The cache, then the system font.
    ~FontGDI() override;

    // Raw pixels; the pads are added to (the caller starts them at 0), either may be null.
    TextExtentRaw measureTextRaw(int32_t* outLeftPad, int32_t* outRightPad, const UString& text);
    TextExtent measureText(const UString& text);
    FontCacheEntry* getCachedText(const UString& text);
    // Null for a text of zero width.
    FontCacheEntry* rasterizeText(const UString& text);
    void render(Renderable& placement, TextAlignFlags flags, const UString& text);
    void drawText(const V3& position, UColor colour, TextAlignFlags flags, const UString& text);

    // The fontconfig pattern a face name is looked up by.
    static std::string facePattern(const UString& fontName);

    int32_t pixelHeight = 0;
    FontCache* pFontCache = nullptr;
    int32_t fontHeightRaw = 0;
    int32_t fontBaselineRaw = 0;
    int32_t fontUppercaseLineRaw = 0;
    int32_t fontLowercaseLineRaw = 0;
    V3 scale{1.0f, 1.0f, 1.0f};
    // Stands where the device context and the font handle were: the face at the cell height
    // 2 × fontHeightRaw.
    std::unique_ptr<platform::SystemFont> systemFont;

private:
    Renderable drawer;
    // The bitmap of the last rasterised string, kept so that caching a string allocates
    // nothing once it has grown.
    std::vector<uint32_t> bitmap;
};
