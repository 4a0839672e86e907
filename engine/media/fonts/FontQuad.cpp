// Bitmap fonts: glyph sheets by code page, composite accented letters, measuring and drawing
// with alignment, shadows, truncation, the system-font fallback and the string cache.
#include "engine/media/fonts/FontQuad.h"

#include "engine/core/files/MemoryFile.h"
#include "engine/core/files/ResourceManager.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/language/Language.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/fonts/CodePage.h"
#include "engine/media/fonts/FontCache.h"
#include "engine/media/fonts/FontGDI.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"

#include <algorithm>
#include <cmath>

// Turns glyph sheets into a table of symbols by code point and uses it to measure and draw aligned
// text. Sheets are loaded first, since they set the raw height and baseline; setupCodePage then
// builds accented letters from loaded glyphs, and createFontCache sizes its cells by the raw
// height and computes the scaled metrics. Measuring and drawing both step through the text with
// advanceOf, which keeps widths, letters and accents in line. render draws accents separately and
// takes the letters from the string cache or glyph by glyph, while text flagged TEXT_USE_GDI goes
// to a system font created on first use.
ZEQ_REGISTER_CLASS(FontQuad, ZeqBase);

namespace
{

// Accent glyphs of the composite sets, by code point.
constexpr uint16_t GRAVE = 96;
constexpr uint16_t ACUTE = 180;
constexpr uint16_t CIRCUMFLEX = 710;
constexpr uint16_t TILDE = 732;
constexpr uint16_t DIAERESIS = 168;
constexpr uint16_t RING = 176; // the degree sign's glyph
constexpr uint16_t CEDILLA = 184;
constexpr uint16_t OGONEK = 731;
constexpr uint16_t DOT_ABOVE = 729;
// The font's dotless i, base of the accented i's.
constexpr uint16_t DOTLESS_I = 127;

// One accented letter, drawn as the glyph of base with the glyph of accent placed over it; all
// three are code points.
struct Composite {
    uint16_t composite;
    uint16_t base;
    uint16_t accent;
};

// clang-format off
const Composite WESTERN[] = {
    {192, 'A', GRAVE}, {193, 'A', ACUTE}, {194, 'A', CIRCUMFLEX}, {195, 'A', TILDE}, {196, 'A', DIAERESIS},
    {197, 'A', RING}, {199, 'C', CEDILLA},
    {200, 'E', GRAVE}, {201, 'E', ACUTE}, {202, 'E', CIRCUMFLEX}, {203, 'E', DIAERESIS},
    {204, 'I', GRAVE}, {205, 'I', ACUTE}, {206, 'I', CIRCUMFLEX}, {207, 'I', DIAERESIS},
    {209, 'N', TILDE},
    {210, 'O', GRAVE}, {211, 'O', ACUTE}, {212, 'O', CIRCUMFLEX}, {213, 'O', TILDE}, {214, 'O', DIAERESIS},
    {217, 'U', GRAVE}, {218, 'U', ACUTE}, {219, 'U', CIRCUMFLEX}, {220, 'U', DIAERESIS},
    {221, 'Y', ACUTE}, {376, 'Y', DIAERESIS},
    {224, 'a', GRAVE}, {225, 'a', ACUTE}, {226, 'a', CIRCUMFLEX}, {227, 'a', TILDE}, {228, 'a', DIAERESIS},
    {229, 'a', RING}, {231, 'c', CEDILLA},
    {232, 'e', GRAVE}, {233, 'e', ACUTE}, {234, 'e', CIRCUMFLEX}, {235, 'e', DIAERESIS},
    {236, DOTLESS_I, GRAVE}, {237, DOTLESS_I, ACUTE}, {238, DOTLESS_I, CIRCUMFLEX}, {239, DOTLESS_I, DIAERESIS},
    {241, 'n', TILDE},
    {242, 'o', GRAVE}, {243, 'o', ACUTE}, {244, 'o', CIRCUMFLEX}, {245, 'o', TILDE}, {246, 'o', DIAERESIS},
    {249, 'u', GRAVE}, {250, 'u', ACUTE}, {251, 'u', CIRCUMFLEX}, {252, 'u', DIAERESIS},
    {253, 'y', ACUTE}, {255, 'y', DIAERESIS},
};

// Some letters, such as 211 and 243, are in both sets. They do not clash, because setupCodePage
// applies at most one set.
const Composite CENTRAL_EUROPEAN[] = {
    {260, 'A', OGONEK}, {262, 'C', ACUTE}, {280, 'E', OGONEK}, {323, 'N', ACUTE}, {211, 'O', ACUTE},
    {346, 'S', ACUTE}, {377, 'Z', ACUTE}, {379, 'Z', DOT_ABOVE},
    {261, 'a', OGONEK}, {263, 'c', ACUTE}, {281, 'e', OGONEK}, {324, 'n', ACUTE}, {243, 'o', ACUTE},
    {347, 's', ACUTE}, {378, 'z', ACUTE}, {380, 'z', DOT_ABOVE},
};
// clang-format on

const FontSymbol EMPTY_SYMBOL{};

UString languageText(int32_t id)
{
    // An empty text stands for a missing language. It differs from "Yes", so setupCodePage then
    // does nothing.
    return zeq && zeq->pLanguage ? UString(zeq->pLanguage->getString(id)) : UString();
}

} // namespace

FontQuad::FontQuad()
{
    drawer.bSkipVisibility = true;
}

FontQuad::~FontQuad()
{
    delete pFallbackGDI;
    pFallbackGDI = nullptr;
    delete pFontCache;
    pFontCache = nullptr;
    for (auto& page : pages)
        page.reset();
}

FontSymbol& FontQuad::getGlyph(uint16_t codePoint)
{
    // A page is allocated when one of its code points is first asked for. Pages do not move
    // afterwards, so references to symbols stay valid while other pages are added.
    std::unique_ptr<FontSymbol[]>& page = pages[codePoint / PAGE_SIZE];
    if (!page) page = std::make_unique<FontSymbol[]>(PAGE_SIZE);
    return page[codePoint % PAGE_SIZE];
}

const FontSymbol& FontQuad::peekGlyph(uint16_t codePoint) const
{
    const std::unique_ptr<FontSymbol[]>& page = pages[codePoint / PAGE_SIZE];
    // Allocates nothing: a code point on an absent page gets the shared empty symbol. Measuring
    // and drawing use this method, so unknown characters in a text do not grow the table.
    return page ? page[codePoint % PAGE_SIZE] : EMPTY_SYMBOL;
}

int32_t FontQuad::advanceOf(const FontSymbol& symbol, bool bWithSpacing) const
{
    // A character without a glyph, the space among them, advances by spaceWidth. The result is in
    // raw pixels.
    const int32_t width = symbol.pBaseQuad ? static_cast<int32_t>(symbol.pBaseQuad->width) : spaceWidth;
    return width + (bWithSpacing ? symbol.spacing : 0);
}

void FontQuad::addSourceTexture(Texture* sheet, uint16_t firstSymbol, bool bIdentityTable)
{
    // CONTINUE_SYMBOLS carries on where the previous sheet stopped: after a first sheet of 100
    // skins starting at 0, the next one starts at symbol 100.
    if (firstSymbol != CONTINUE_SYMBOLS) nextSymbolToLoad = firstSymbol;

    CodePageTable table;
    if (bIdentityTable) {
        table = identityCodePage();
    } else {
        const UString codePage = languageText(STR_LANGUAGECODEPAGE);
        table = builtinCodePage(codePage);
        // These two code pages have no built-in table, so their table is read from a resource
        // named after the page.
        if (table.count() == 0 && (codePage == u"Korean" || codePage == u"Japanese")) {
            MemoryFile* lookup = zeq->pResourceManager->find<MemoryFile>(true, codePage + u".codepointLUT");
            lookup->load();
            // A negative size is raised to 0 first, as it would turn into a huge length when
            // converted to size_t.
            table = lookupFileCodePage(lookup->data.data, static_cast<size_t>(std::max(lookup->data.size, 0)));
        }
        if (table.count() == 0) ZEQ_ERROR(u"No LUT for codepage '%s'.", codePage.c_str());
    }

    // The loop indexes the table by symbol, so the whole sheet has to fit. Built-in tables end at
    // symbol 255; symbols from 256 on need a lookup file.
    ZEQ_ASSERT_TEXT(nextSymbolToLoad + sheet->skins.size() <= table.count(),
                    "nextSymbolToLoad+_pTexture->skins.size()<=codepage2unicodeEntries");
    for (Skin* skin : sheet->skins) {
        // The space's cell is skipped but still counted, which keeps the later skins on their own
        // symbols.
        if (nextSymbolToLoad != CODEPAGE_SPACE_SYMBOL) {
            // Glyph sheets fit one texture, so every skin of theirs is a plain quad.
            ZEQ_ASSERT(skin->getClass()->isKindOf(Quad::staticClass()));
            Quad* quad = static_cast<Quad*>(skin);
            FontSymbol& sym = getGlyph(table.codePoints[nextSymbolToLoad]);
            // Two symbols may not lead to the same code point, or the later glyph would replace
            // the earlier one.
            ZEQ_ASSERT_TEXT(sym.pBaseQuad == nullptr, "sym->pBaseQuad==NULL");
            // The quad stays the sheet's: the symbol just points to it, and the sheet has to
            // outlive the font's use of it.
            sym.pBaseQuad = quad;
            quad->setOriginAnchor(7);
            sym.spacing = letterSpacing;
            // Compares with the height found by earlier sheets, so the main sheets have to be
            // added before the extra ones. Cache cells are sized by that same height.
            if (nextSymbolToLoad > 255)
                ZEQ_ASSERT_TEXT(sym.pBaseQuad->height <= fontHeightRaw, "sym->pBaseQuad->height<=fontHeightRaw");
        }
        ++nextSymbolToLoad;
    }
    recomputeMetrics();
}

void FontQuad::recomputeMetrics()
{
    int32_t tallest = 0;
    // The first page alone decides the height; glyphs on other pages do not raise it.
    if (pages[0]) {
        for (int i = 0; i < PAGE_SIZE; ++i) {
            if (const Quad* q = pages[0][i].pBaseQuad) tallest = std::max(tallest, static_cast<int32_t>(q->height));
        }
    }
    fontHeightRaw = tallest;
    // The height of the first of these glyphs found serves as the baseline, measured down from the
    // top of the line. If none is loaded, the baseline keeps its value. The scaled metrics are not
    // touched until onPresentationChange.
    for (uint16_t c : {uint16_t('A'), uint16_t('a'), uint16_t('0')}) {
        if (const Quad* q = peekGlyph(c).pBaseQuad) {
            fontBaselineRaw = static_cast<int32_t>(q->height);
            break;
        }
    }
}

void FontQuad::loadSheets(const UString& baseName)
{
    name = baseName;
    ResourceManager* resources = zeq->pResourceManager;
    // Sheets are numbered from 1 without gaps, as the first name not found ends the search. The
    // extra sheets follow in the same way but start at symbol 256.
    for (int n = 1;; ++n) {
        Texture* sheet = resources->find<Texture>(false, formatString(u"%s%d", baseName.c_str(), n));
        if (!sheet) break;
        addSourceTexture(sheet, n == 1 ? 0 : CONTINUE_SYMBOLS, false);
    }
    for (int n = 1;; ++n) {
        Texture* sheet = resources->find<Texture>(false, formatString(u"%sExtra%d", baseName.c_str(), n));
        if (!sheet) break;
        addSourceTexture(sheet, n == 1 ? 256 : CONTINUE_SYMBOLS, false);
    }
}

void FontQuad::setupCodePage()
{
    // Has to run after the sheets are loaded, because composites are put together from glyphs
    // already in the table.
    if (languageText(STR_LANGUAGECOMPOSITECHARS) != u"Yes") return;
    const UString codePage = languageText(STR_LANGUAGECODEPAGE);
    auto define = [this](const Composite* set, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const Composite& c = set[i];
            // These two accents hang below the letter, so they are drawn at the height of the base
            // glyph with no vertical shift; the others are raised to sit above it.
            const bool bAtPenLine = c.accent == CEDILLA || c.accent == OGONEK;
            setCompositeChar(c.composite, c.base, c.accent, bAtPenLine ? 0 : AUTO_ACCENT_HEIGHT);
        }
    };
    if (codePage == u"1250") define(CENTRAL_EUROPEAN, std::size(CENTRAL_EUROPEAN));
    if (codePage == u"1252") define(WESTERN, std::size(WESTERN));
}

void FontQuad::setCompositeChar(uint16_t composite, uint16_t base, uint16_t accent, int32_t accentOffsetY)
{
    // A composite without its base letter stays as the sheet left it.
    Quad* baseQuad = peekGlyph(base).pBaseQuad;
    if (!baseQuad) return;
    const FontSymbol& baseSym = getGlyph(base);
    Quad* accentQuad = getGlyph(accent).pBaseQuad;
    FontSymbol& sym = getGlyph(composite);
    // Replaces a glyph that a sheet may have given for this letter. Base and accent quads are
    // shared with their own symbols, not copied.
    sym.pBaseQuad = baseQuad;
    sym.pAccentQuad = accentQuad;
    ZEQ_ASSERT_TEXT(sym.pAccentQuad != nullptr, "sym->pAccentQuad!=NULL");
    // Centres the accent over the base: widths 20 and 9 give (20 + 1 - 9) / 2 = 6 raw pixels from
    // the pen.
    sym.accentOffsetX = static_cast<int32_t>((baseQuad->width + 1.0f - accentQuad->width) * 0.5f);
    if (accentOffsetY == AUTO_ACCENT_HEIGHT) {
        const bool bLower = (base >= 'a' && base <= 'z') || base == DOTLESS_I;
        // Lowercase letters are lower, so their accents come down to the lowercase line. For an
        // accent 10 high and a line at 8 the offset is 10 - 8 + 1 = 3.
        const int32_t line = bLower ? fontLowercaseLineRaw : fontUppercaseLineRaw;
        // The accent's cell ends one pixel above the top of the letter.
        accentOffsetY = static_cast<int32_t>(accentQuad->height - static_cast<float>(line) + 1.0f);
    }
    sym.accentOffsetY = accentOffsetY;
    // With the base's quad and spacing, the accented letter advances exactly as the plain one
    // does.
    sym.spacing = baseSym.spacing;
}

void FontQuad::setScaleWithScreen()
{
    // Takes effect at the next onPresentationChange, where scale is computed.
    if (zeq && zeq->bFontScaleLocked == 0) bScaleWithScreen = true;
}

void FontQuad::createFontCache()
{
    // Strings cached so far go with the old cache. Call this after the sheets are loaded: a raw
    // height of 20 gives cells of 41 texels, two per raw pixel and one spare row.
    delete pFontCache;
    pFontCache =
        new FontCache(2 * fontHeightRaw + 1, bClearWhite, formatString(u"%s%dpx", name.c_str(), fontHeightRaw));
    onPresentationChange();
}

void FontQuad::onPresentationChange()
{
    ZeqGraphics* g = zeq ? zeq->pZeqGraphics : nullptr;
    // Raw metrics stay as loaded and the scaled ones are always computed from them, so repeated
    // changes do not add up rounding. A raw height of 21 at scale 1.5 gives 31.5, cut to 31.
    scale = bScaleWithScreen && g ? g->screenScale : V3(1.0f, 1.0f, 1.0f);
    fontHeight = static_cast<int32_t>(static_cast<float>(fontHeightRaw) * scale.y);
    fontBaseline = static_cast<int32_t>(static_cast<float>(fontBaselineRaw) * scale.y);
    fontUppercaseLine = static_cast<int32_t>(static_cast<float>(fontUppercaseLineRaw) * scale.y);
    fontLowercaseLine = static_cast<int32_t>(static_cast<float>(fontLowercaseLineRaw) * scale.y);
}

FontGDI* FontQuad::getFallbackFont()
{
    // Uses the scaled height, which is computed in onPresentationChange, so that has to have run
    // before the first request.
    if (!pFallbackGDI) pFallbackGDI = new FontGDI(fontHeight, V3(0.75f, 1.0f, 1.0f), u"Impact");
    return pFallbackGDI;
}

TextExtentRaw FontQuad::measureTextRaw(bool bIncludeLastSpacing, int32_t* ioLimit, TextAlignFlags flags,
                                       const UString& text)
{
    if (flags & TEXT_USE_GDI) {
        FontGDI* gdi = getFallbackFont();
        if (ioLimit) *ioLimit = static_cast<int32_t>(text.size());
        return gdi->measureTextRaw(nullptr, nullptr, text);
    }
    TextExtentRaw extent{0, fontHeightRaw};
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        // Without bIncludeLastSpacing just the last character drops its spacing, so the width ends
        // at its glyph and not at the gap after it.
        const int32_t advance = advanceOf(peekGlyph(text[i]), bIncludeLastSpacing || i + 1 < n);
        extent.width += advance;
        // ioLimit comes in as the widest raw width allowed and goes out as the number of
        // characters that fit. With advances of 10 and a limit of 25, "abcd" gives 2 and a width
        // of 20. A negative limit gives 0.
        if (ioLimit && *ioLimit < extent.width) {
            *ioLimit = static_cast<int32_t>(i);
            extent.width -= advance;
            return extent;
        }
    }
    if (ioLimit) *ioLimit = static_cast<int32_t>(n);
    return extent;
}

TextExtent FontQuad::measureText(bool bIncludeLastSpacing, int32_t* ioLimit, TextAlignFlags flags, const UString& text)
{
    if (flags & TEXT_USE_GDI) {
        if (ioLimit) *ioLimit = static_cast<int32_t>(text.size());
        return getFallbackFont()->measureText(text);
    }
    // The caller's limit is in scaled units and the raw measuring needs raw pixels: 100 at scale 2
    // becomes 50.
    if (ioLimit) *ioLimit = static_cast<int32_t>(static_cast<float>(*ioLimit) / scale.x);
    const TextExtentRaw raw = measureTextRaw(bIncludeLastSpacing, ioLimit, 0, text);
    return {static_cast<float>(raw.width) * scale.x, static_cast<float>(raw.height) * scale.y};
}

TextExtent FontQuad::measureMarkup(const UString& text, MarkupSource source)
{
    TextExtent extent;
    size_t pos = 0;
    for (;;) {
        const size_t separator = text.find(MARKUP_SEPARATOR, pos);
        const size_t end = separator == UString::npos ? text.size() : separator;
        // Each stretch between markup codes is measured with its last spacing, as more text may
        // follow it. The sum stays in raw pixels; scale is not applied here.
        const TextExtentRaw piece = measureTextRaw(true, nullptr, 0, text.substr(pos, end - pos));
        extent.width += static_cast<float>(piece.width);
        extent.height = std::max(extent.height, static_cast<float>(piece.height));
        if (separator == UString::npos) break;
        // Moves past the separator and the code behind it, so neither adds to the width.
        pos = separator + 1 + readMarkupCode(text, separator + 1, source).length;
    }
    return extent;
}

V3 FontQuad::alignmentOffset(TextAlignFlags flags, int32_t width) const
{
    // Offsets are collected in raw pixels and scaled at the end. The flags add up, so normally one
    // per axis is given. A width of 101 centred gives -50.
    int32_t x = 0;
    if (flags & TEXT_RIGHT) x = -width;
    if (flags & TEXT_CENTER_X) x -= width / 2;
    int32_t y = 0;
    if (flags & TEXT_CENTER_Y) y = fontHeightRaw / 2;
    if (flags & TEXT_BOTTOM) y += fontHeightRaw;
    if (flags & TEXT_CAPITALS) y += (fontUppercaseLineRaw + fontBaselineRaw) / 2;
    if (flags & TEXT_BASELINE) y += fontBaselineRaw;
    return V3(static_cast<float>(x) * scale.x, static_cast<float>(y) * scale.y, 0.0f);
}

Renderable& FontQuad::prepareDrawer(Renderable& placement, const V3& offset)
{
    drawer.color = placement.color;
    // Everything drawn afterwards lies in the placement's frame, so the transform has to be
    // current at this point.
    drawer.postMatrix = placement.xform;
    drawer.scale = scale;
    drawer.position = offset;
    drawer.pSkin = nullptr;
    return drawer;
}

void FontQuad::drawQuadAt(Quad* quad, float x, float y)
{
    // Colour, scale and outer matrix come from the last prepareDrawer call, which has to come
    // first.
    drawer.pSkin = quad;
    drawer.position = V3(x, y, 0.0f);
    drawer.updateXform();
    drawer.render();
}

void FontQuad::render(Renderable& placement, TextAlignFlags flags, const UString& text)
{
    if (text.empty()) return;
    if (flags & TEXT_USE_GDI) {
        getFallbackFont()->render(placement, flags, text);
        return;
    }
    // The spacing after the last character is left out, so that it does not shift right-aligned or
    // centred text.
    const int32_t width = measureTextRaw(false, nullptr, 0, text).width;
    V3 offset = alignmentOffset(flags, width);
    ZeqGraphics* g = zeq ? zeq->pZeqGraphics : nullptr;
    if (bScaleWithScreen && g) offset = snapToDevicePixels(placement.position, offset);
    prepareDrawer(placement, offset);

    // Accents are never cached: they go on top of whatever draws the letters.
    int32_t pen = 0;
    // The pen advances by the same amounts as the letters, so the accents fit both the cached and
    // the glyph-by-glyph drawing.
    for (UChar c : text) {
        const FontSymbol& sym = peekGlyph(c);
        if (sym.pAccentQuad)
            drawQuadAt(sym.pAccentQuad, offset.x + static_cast<float>(pen + sym.accentOffsetX) * scale.x,
                       offset.y + static_cast<float>(sym.accentOffsetY) * scale.y);
        pen += advanceOf(sym, true);
    }

    // Strings of one to three characters, and text flagged TEXT_NO_CACHE, are drawn glyph by glyph
    // below.
    if (bUseCache && pFontCache && g && g->bEnableFontCache && !(flags & TEXT_NO_CACHE) && text.size() >= 4) {
        FontCacheEntry* entry = pFontCache->findText(text);
        if (!entry) entry = pFontCache->addTextFromFontQuad(*this, text);
        float x = offset.x;
        for (; entry; entry = entry->next) {
            drawer.pSkin = nullptr;
            drawer.position = V3(x, offset.y, 0.0f);
            drawer.updateXform();
            // The entry draws its own quad; the drawer just passes on colour and frame, which is
            // why its skin is empty here.
            entry->render(drawer);
            x += entry->pQuad->width * scale.x;
        }
        return;
    }

    float x = offset.x;
    for (UChar c : text) {
        const FontSymbol& sym = peekGlyph(c);
        if (sym.pBaseQuad) drawQuadAt(sym.pBaseQuad, x, offset.y);
        // Characters without a glyph still move the pen, which makes the gaps between words.
        x += static_cast<float>(advanceOf(sym, true)) * scale.x;
    }
}

V3 FontQuad::snapToDevicePixels(const V3& position, const V3& offset) const
{
    // Text that scales with the screen starts on a whole device pixel, so that its texels
    // land on pixels one to one.
    ZeqGraphics* g = zeq->pZeqGraphics;
    const V3 camera = currentCameraPosition();
    const float lx = static_cast<float>(g->screenWidth), ly = static_cast<float>(g->screenHeight);
    const float vx = static_cast<float>(g->viewportWidth), vy = static_cast<float>(g->viewportHeight);
    // Without a viewport there is no device pixel to snap to, and the divisions below would be by
    // zero.
    if (vx <= 0.0f || vy <= 0.0f) return offset;
    V3 out = offset;
    const float dx = position.x + offset.x - camera.x;
    const float dy = position.y + offset.y - camera.y;
    // lx / vx is the size of a device pixel in screen units. For a screen width of 800, a viewport
    // of 1600 and dx = 10.3, trunc(20.6) = 20 pixels is 10.0, so the text moves by -0.3. The cut
    // goes towards zero on either side of the camera.
    out.x += (lx / vx) * std::trunc((vx / lx) * dx) - dx;
    out.y += (ly / vy) * std::trunc((vy / ly) * dy) - dy;
    return out;
}

V3 FontQuad::currentCameraPosition() const
{
    Context* context = zeq ? zeq->currentContext : nullptr;
    // Without a context or camera the origin is used, and snapping then works on the plain
    // position.
    return context && context->camera ? context->camera->eye : V3();
}

void FontQuad::drawText(const V3& position, UColor colour, TextAlignFlags flags, const UString& text)
{
    Renderable placement;
    placement.bSkipVisibility = true;
    placement.color = colour;
    placement.setPosition(position);
    render(placement, flags, text);
}

void FontQuad::renderShadowed(Renderable& placement, TextAlignFlags flags, const V3& shadowOffset, UColor shadowColour,
                              const UString& text)
{
    ZeqGraphics* g = zeq ? zeq->pZeqGraphics : nullptr;
    // The shadow goes first so that the text covers it. The placement is changed for it and
    // restored before the text is drawn, so the caller gets it back as it was. Both draws can
    // share one cached string, because colour is applied at drawing time.
    if (g && g->bHighDetail) {
        const V3 position = placement.position;
        const UColor colour = placement.color;
        placement.color = shadowColour;
        placement.setPosition(
            V3(position.x + shadowOffset.x, position.y + shadowOffset.y, position.z + shadowOffset.z));
        render(placement, flags, text);
        placement.color = colour;
        placement.setPosition(position);
    }
    render(placement, flags, text);
}

void FontQuad::drawTextShadowed(const V3& position, UColor colour, const V3& shadowOffset, UColor shadowColour,
                                const UString& text)
{
    Renderable placement;
    placement.bSkipVisibility = true;
    placement.color = colour;
    placement.setPosition(position);
    // The alignment is fixed: centred across, with the bottom of the line at the position.
    renderShadowed(placement, TEXT_CENTER_X | TEXT_BOTTOM, shadowOffset, shadowColour, text);
}

void FontQuad::renderTruncated(Renderable& placement, TextAlignFlags flags, int32_t maxWidth, const UString& text)
{
    const TextExtent whole = measureText(false, nullptr, flags, text);
    if (static_cast<float>(maxWidth) >= whole.width) {
        render(placement, flags, text);
        return;
    }
    static const UString DOTS = u"...";
    const TextExtent dots = measureText(false, nullptr, flags, DOTS);
    // The dots take their room first. With maxWidth 100, dots 15 wide and advances of 10, 85 is
    // left, 8 characters fit, and the result is 95 wide.
    int32_t fit = static_cast<int32_t>(static_cast<float>(maxWidth) - dots.width);
    measureText(false, &fit, flags, text);
    // Keeps the count within the text for substr. If the dots alone are wider than maxWidth, no
    // character is kept and the dots are drawn by themselves.
    fit = std::clamp<int32_t>(fit, 0, static_cast<int32_t>(text.size()));
    render(placement, flags, text.substr(0, static_cast<size_t>(fit)) + DOTS);
}
