// The engine's bitmap font: glyphs are quads cut from glyph-sheet textures, found by 16-bit code
// point through pages of 256 records. It measures and draws strings with alignment flags, builds
// accented letters from a base glyph and an accent glyph, falls back to a system font on request
// and draws strings of four or more characters through its string cache.
//
// Positions are world units with y upwards; a "raw" value is in the font's own pixels, a scaled
// one is raw times the font's scale.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/UColor.h"
#include "engine/core/text/UString.h"
#include "engine/core/text/V3.h"
#include "engine/media/fonts/TextMarkup.h"
#include "engine/media/graphics/Renderable.h"

#include <cstdint>
#include <memory>

class FontCache;
class FontGDI;
class Quad;
class Texture;

// Alignment and drawing flags of text measuring and drawing. The vertical bits add up; 0x1 and
// 0x2 mean nothing to the fonts (labels set them).
using TextAlignFlags = uint32_t;
enum : TextAlignFlags {
    TEXT_CENTER_X = 0x4,   // centre horizontally on the position
    TEXT_RIGHT = 0x8,      // the position is the right edge
    TEXT_CENTER_Y = 0x10,  // centre the line height on the position
    TEXT_BOTTOM = 0x20,    // the position is the bottom of the line
    TEXT_CAPITALS = 0x40,  // centre the capitals on the position
    TEXT_BASELINE = 0x80,  // the position is the baseline
    TEXT_NO_CACHE = 0x100, // never draw through the string cache
    TEXT_USE_GDI = 0x200,  // measure and draw in the system font
};

// One glyph record; a code point without a record behaves as a zero-filled one.
struct FontSymbol {
    Quad* pBaseQuad = nullptr;   // owned by its sheet texture; null: no glyph
    Quad* pAccentQuad = nullptr; // accent drawn over the base; null: none
    int32_t spacing = 0;         // extra advance after the glyph, raw pixels
    int32_t accentOffsetX = 0;   // accent position relative to the pen, raw pixels
    int32_t accentOffsetY = 0;   // accent height above the pen line, raw pixels
};

struct TextExtentRaw {
    int32_t width = 0;
    int32_t height = 0;
};

struct TextExtent {
    float width = 0.0f;
    float height = 0.0f;
};

class FontQuad : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int PAGE_COUNT = 256;
    static constexpr int PAGE_SIZE = 256;
    // A first symbol that continues where the previous sheet stopped.
    static constexpr uint16_t CONTINUE_SYMBOLS = 0xFFFF;
    // The accent height of setCompositeChar that is computed from the glyphs.
    static constexpr int32_t AUTO_ACCENT_HEIGHT = -999;

    FontQuad();
    // The fallback font, then the cache, then the glyph pages.
    ~FontQuad() override;

    void addSourceTexture(Texture* sheet, uint16_t firstSymbol, bool bIdentityTable);
    void loadSheets(const UString& baseName);
    void setupCodePage();
    void setCompositeChar(uint16_t composite, uint16_t base, uint16_t accent, int32_t accentOffsetY);
    virtual void onLoaded() {}
    void setScaleWithScreen();
    void createFontCache();
    void onPresentationChange() override;

    FontSymbol& getGlyph(uint16_t codePoint);
    // The record of a code point as getGlyph would give it, without allocating its page.
    const FontSymbol& peekGlyph(uint16_t codePoint) const;

    TextExtentRaw measureTextRaw(bool bIncludeLastSpacing, int32_t* ioLimit, TextAlignFlags flags, const UString& text);
    TextExtent measureText(bool bIncludeLastSpacing, int32_t* ioLimit, TextAlignFlags flags, const UString& text);
    // Raw and unscaled; colour codes are skipped as the text lines skip them.
    TextExtent measureMarkup(const UString& text, MarkupSource source = MARKUP_OWN);

    void render(Renderable& placement, TextAlignFlags flags, const UString& text);
    void drawText(const V3& position, UColor colour, TextAlignFlags flags, const UString& text);
    void renderShadowed(Renderable& placement, TextAlignFlags flags, const V3& shadowOffset, UColor shadowColour,
                        const UString& text);
    // Always centred on the position horizontally, with the position at the bottom (0x24).
    void drawTextShadowed(const V3& position, UColor colour, const V3& shadowOffset, UColor shadowColour,
                          const UString& text);
    void renderTruncated(Renderable& placement, TextAlignFlags flags, int32_t maxWidth, const UString& text);

    // The system font of the GDI flag, created on first need.
    FontGDI* getFallbackFont();
    // Raw advance of one record: its glyph's whole width (or the space width) plus its spacing.
    int32_t advanceOf(const FontSymbol& symbol, bool bWithSpacing) const;

    int32_t spaceWidth = 4;
    int32_t letterSpacing = 1;
    int32_t fontHeightRaw = 0;
    int32_t fontBaselineRaw = 0;
    int32_t fontUppercaseLineRaw = 0;
    int32_t fontLowercaseLineRaw = 0;
    int32_t fontHeight = 0;
    int32_t fontBaseline = 0;
    int32_t fontUppercaseLine = 0;
    int32_t fontLowercaseLine = 0;
    bool bUseCache = true;
    bool bClearWhite = false;
    FontCache* pFontCache = nullptr;
    UString name = u"<unknown>";
    std::unique_ptr<FontSymbol[]> pages[PAGE_COUNT];
    uint16_t nextSymbolToLoad = 0;
    FontGDI* pFallbackGDI = nullptr;
    V3 scale{1.0f, 1.0f, 1.0f};
    bool bScaleWithScreen = false;

private:
    void recomputeMetrics();
    // The drawing object text is drawn through: the placement's colour and transform, the
    // font's scale; reused from draw to draw.
    Renderable& prepareDrawer(Renderable& placement, const V3& offset);
    void drawQuadAt(Quad* quad, float x, float y);
    V3 alignmentOffset(TextAlignFlags flags, int32_t width) const;
    // The offset moved so that the text starts on a whole device pixel.
    V3 snapToDevicePixels(const V3& position, const V3& offset) const;
    V3 currentCameraPosition() const;

    Renderable drawer;
};
