// System-font text: measuring with the face's whole-pixel advances and overhangs, rasterising
// into the string cache and drawing the cached strips.
#include "engine/media/fonts/FontGDI.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/fonts/FontCache.h"
#include "engine/media/images/Quad.h"
#include "platform/SystemFont.h"

// Draws strings in a system font by rasterising each one once into the font's string cache and
// drawing the cached cells from then on. render measures the text for its alignment, gets the
// chain from getCachedText and places the cells side by side; on a miss rasterizeText draws into
// the shared bitmap and the cache copies it. Measuring and rasterising both go through
// measureTextRaw, so the strip and its alignment agree in width. The system font works at twice
// the raw size, and raw sizes times scale give the units drawn.
ZEQ_REGISTER_CLASS_NO_FACTORY(FontGDI, ZeqBase);

std::string FontGDI::facePattern(const UString& fontName)
{
    if (fontName == u"Arial") return "Liberation Sans";
    if (fontName == u"Impact") return "DejaVu Sans Condensed:bold";
    return wideToUtf8(fontName);
}

FontGDI::FontGDI(int32_t pixelHeight_, const V3& scale_, const UString& fontName)
    : pixelHeight(pixelHeight_), scale(scale_)
{
    drawer.bSkipVisibility = true;
    fontHeightRaw = static_cast<int32_t>(static_cast<float>(pixelHeight) / scale.y);
    fontBaselineRaw = fontHeightRaw * 80 / 100;
    fontUppercaseLineRaw = fontHeightRaw * 20 / 100;
    fontLowercaseLineRaw = fontHeightRaw * 34 / 100;
    ZEQ_LOG(u"Creating GDI font (height=%d pixels, raw=%d).", pixelHeight, fontHeightRaw);
    ZEQ_LOG(u"fontBaselineRaw=%d, fontUppercaseLineRaw=%d, fontLowercaseLineRaw=%d", fontBaselineRaw,
            fontUppercaseLineRaw, fontLowercaseLineRaw);

    ZEQ_ASSERT_TEXT(fontName.length() < MAX_FACE_NAME, "fontName.length()<LF_FACESIZE-1");
    systemFont = platform::SystemFont::open(facePattern(fontName), 2 * fontHeightRaw);
    ZEQ_ASSERT_TEXT(systemFont != nullptr, "hFont!=NULL");
    pFontCache = new FontCache(2 * fontHeightRaw + 1, true, formatString(u"%s%dpx", fontName.c_str(), pixelHeight));
}

FontGDI::~FontGDI()
{
    delete pFontCache;
    pFontCache = nullptr;
    systemFont.reset();
}

TextExtentRaw FontGDI::measureTextRaw(int32_t* outLeftPad, int32_t* outRightPad, const UString& text)
{
    // Leaves the pads alone and returns before the first and last code points are read, which an
    // empty text does not have.
    if (text.empty()) return {0, fontHeightRaw};
    int32_t width = systemFont->textWidth(text);
    const int32_t height = systemFont->cellHeight();
    const std::u32string codePoints = platform::SystemFont::toCodePoints(text);
    const platform::GlyphABC first = systemFont->charABC(codePoints.front());
    const platform::GlyphABC last = systemFont->charABC(codePoints.back());
    // A negative a or c means that the glyph's ink reaches beyond its advance box. For a text
    // width of 101 with a = -3 and c = -2, the width becomes 101 + 3 + 2 + 2 = 108, raw 54, and
    // the left pad 4.
    if (first.a < 0) {
        width += -first.a;
        if (outLeftPad) *outLeftPad += -first.a;
    }
    if (last.c < 0) {
        width += -last.c;
        if (outRightPad) *outRightPad += -last.c;
    }
    // One pixel of room on each side keeps filtering at the ends inside the strip.
    width += 2;
    if (outLeftPad) *outLeftPad += 1;
    if (outRightPad) *outRightPad += 1;
    return {width / 2, height / 2};
}

TextExtent FontGDI::measureText(const UString& text)
{
    const TextExtentRaw raw = measureTextRaw(nullptr, nullptr, text);
    return {static_cast<float>(raw.width) * scale.x, static_cast<float>(raw.height) * scale.y};
}

FontCacheEntry* FontGDI::getCachedText(const UString& text)
{
    FontCacheEntry* entry = pFontCache->findText(text);
    return entry ? entry : rasterizeText(text);
}

FontCacheEntry* FontGDI::rasterizeText(const UString& text)
{
    int32_t leftPad = 0;
    const TextExtentRaw raw = measureTextRaw(&leftPad, nullptr, text);
    const int32_t w = 2 * raw.width;
    const int32_t h = 2 * raw.height;
    if (w <= 0 || h <= 0) return nullptr;
    // Opaque black has a low byte of 0, which the cache turns into alpha 0. The left pad moves the
    // text right, so that an overhang of the first glyph stays inside the bitmap.
    bitmap.assign(size_t(w) * size_t(h), 0xFF000000u);
    systemFont->drawText(bitmap.data(), w, h, w, leftPad, 0, text);
    return pFontCache->addTextFromGDI(bitmap.data(), text, w, h);
}

void FontGDI::render(Renderable& placement, TextAlignFlags flags, const UString& text)
{
    if (text.empty()) return;
    const TextExtentRaw raw = measureTextRaw(nullptr, nullptr, text);
    int32_t x = 0;
    if (flags & TEXT_RIGHT) x = -raw.width;
    if (flags & TEXT_CENTER_X) x -= raw.width / 2;
    int32_t y = 0;
    if (flags & TEXT_CENTER_Y) y = fontHeightRaw / 2;
    if (flags & TEXT_BOTTOM) y += fontHeightRaw;
    if (flags & TEXT_CAPITALS) y += (fontUppercaseLineRaw + fontBaselineRaw) / 2;
    if (flags & TEXT_BASELINE) y += fontBaselineRaw;
    // Starts the strip on a whole unit: x = -51 at scale 0.75 gives -38.25, cut to -38. The step
    // to the next cell is cut in the same way.
    int32_t xOffset = static_cast<int32_t>(scale.x * static_cast<float>(x));
    const float yOffset = scale.y * static_cast<float>(y);

    drawer.color = placement.color;
    drawer.postMatrix = placement.xform;
    drawer.scale = scale;
    // A null entry, for a text with no width, simply draws nothing.
    for (FontCacheEntry* entry = getCachedText(text); entry; entry = entry->next) {
        drawer.position = V3(static_cast<float>(xOffset), yOffset, 0.0f);
        drawer.updateXform();
        entry->render(drawer);
        xOffset = static_cast<int32_t>(entry->pQuad->width * scale.x + static_cast<float>(xOffset));
    }
}

void FontGDI::drawText(const V3& position, UColor colour, TextAlignFlags flags, const UString& text)
{
    Renderable placement;
    placement.bSkipVisibility = true;
    placement.color = colour;
    placement.setPosition(position);
    render(placement, flags, text);
}
