// System fonts on FreeType, found through fontconfig. The only code that sees either library.
#include "platform/SystemFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace platform
{

namespace
{

// Finds a font file through fontconfig, scales its FreeType face so that ascent plus descent fill
// a requested cell height, then measures and draws UTF-16 text with it. Text is first turned into
// code points; widths come from a cache of glyph measurements, while bitmaps are rendered anew for
// each request. Every load overwrites the face's single glyph slot, so results are copied out
// before the next one. Neither the slot nor the cache has a lock, so calls on one font must not
// overlap, even const ones.
struct GlyphFacts {
    int32_t advance = 0;
    GlyphABC abc;
};

std::once_flag fontconfigReady;
// Written once under `fontconfigReady`. A failed start is not retried: each later lookup returns
// an empty path.
bool fontconfigOk = false;

} // namespace

struct SystemFont::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Entries stay valid because the face's size is set once, in open(). Inserting into an
    // unordered_map does not move its elements, so factsOf can return references.
    mutable std::unordered_map<char32_t, GlyphFacts> facts;

    ~Impl()
    {
        // The face goes first, since closing the library also destroys the faces it still holds.
        // The null checks cover an open() that gave up half-way.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    // Gives 0 for a character the face lacks; loading index 0 yields the missing-glyph box.
    FT_UInt glyphIndex(char32_t codePoint) const { return FT_Get_Char_Index(face, codePoint); }

    // Loads and renders the glyph into the face's slot; false when even the missing-glyph box
    // cannot be rendered.
    bool load(char32_t codePoint) const
    {
        if (FT_Load_Glyph(face, glyphIndex(codePoint), FT_LOAD_DEFAULT) != 0) return false;
        // A glyph that comes as an embedded bitmap is ready to use; only outlines need rendering.
        if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return false;
        return true;
    }

    const GlyphFacts& factsOf(char32_t codePoint) const
    {
        auto found = facts.find(codePoint);
        if (found != facts.end()) return found->second;
        GlyphFacts f;
        if (load(codePoint)) {
            const FT_GlyphSlot slot = face->glyph;
            // Advances are in 1/64 pixel, and adding 32 rounds to the nearest: 672 (10.5 pixels)
            // gives 704 >> 6 = 11.
            f.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
            f.abc.b = static_cast<int32_t>(slot->bitmap.width);
            f.abc.a = f.abc.b > 0 ? slot->bitmap_left : 0;
            // The three parts add up to the advance: advance 10, left 1 and width 8 leave 1. The
            // rest is negative when the ink reaches past the advance; a blank glyph puts its whole
            // advance here.
            f.abc.c = f.advance - f.abc.a - f.abc.b;
        }
        // A glyph that failed to load is cached too, with zero measurements, so it is not tried
        // again.
        return facts.emplace(codePoint, f).first->second;
    }
};

std::string SystemFont::resolveFace(const std::string& pattern)
{
    std::call_once(fontconfigReady, [] { fontconfigOk = FcInit() == FcTrue; });
    if (!fontconfigOk) return {};
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!query) return {};
    // Both substitutions must precede the match: the first applies the configured rules, the
    // second fills in what the pattern leaves open. The match is the closest font, so a name that
    // is not installed may still yield a file.
    FcConfigSubstitute(nullptr, query, FcMatchPattern);
    FcDefaultSubstitute(query);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, query, &result);
    std::string file;
    FcChar8* value = nullptr;
    // `value` points into `match`, so the path is copied before the pattern is destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch && value)
        file = reinterpret_cast<const char*>(value);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(query);
    return file;
}

std::unique_ptr<SystemFont> SystemFont::open(const std::string& face, int32_t cellHeight)
{
    if (cellHeight < 1) return nullptr;
    // A slash marks a file path, used as it is; anything else is a fontconfig pattern.
    const std::string file = face.find('/') != std::string::npos ? face : resolveFace(face);
    if (file.empty()) return nullptr;

    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0) return nullptr;
    if (FT_New_Face(impl->library, file.c_str(), 0, &impl->face) != 0) return nullptr;
    FT_Face f = impl->face;
    if (!FT_IS_SCALABLE(f) || f->units_per_EM == 0) return nullptr;
    FT_Select_Charmap(f, FT_ENCODING_UNICODE);

    // The cell is the face's Windows ascent plus descent where it has them (they bound every
    // glyph), else its typographic ones.
    long ascender = f->ascender;
    // FreeType gives the descender as negative below the baseline; here it becomes a positive
    // depth.
    long descender = -f->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        ascender = os2->usWinAscent;
        descender = os2->usWinDescent;
    }
    if (ascender + descender <= 0) return nullptr;
    // With 1000 units per em, ascent 900, descent 300 and a cell of 24, the em is 24 * 1000 / 1200
    // = 20 pixels, passed as 1280 in 1/64 units. At 72 dpi a point equals a pixel. The ascent then
    // takes 18 pixels of the cell.
    const double emPixels = double(cellHeight) * f->units_per_EM / double(ascender + descender);
    const FT_F26Dot6 size = static_cast<FT_F26Dot6>(std::lround(emPixels * 64.0));
    if (FT_Set_Char_Size(f, 0, std::max<FT_F26Dot6>(size, 1), 72, 72) != 0) return nullptr;

    std::unique_ptr<SystemFont> font(new SystemFont(std::move(impl)));
    font->path = file;
    font->cell = cellHeight;
    font->ascentPixels =
        static_cast<int32_t>(std::lround(double(cellHeight) * ascender / double(ascender + descender)));
    return font;
}

SystemFont::SystemFont(std::unique_ptr<Impl> i) : impl(std::move(i)) {}

SystemFont::~SystemFont() = default;

std::u32string SystemFont::toCodePoints(std::u16string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            out.push_back(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // An unpaired surrogate becomes the replacement character, and the unit after it is
            // still read on its own.
            out.push_back(0xFFFD);
        } else {
            out.push_back(u);
        }
    }
    return out;
}

int32_t SystemFont::textWidth(std::u16string_view text) const
{
    int32_t width = 0;
    for (char32_t c : toCodePoints(text))
        width += impl->factsOf(c).advance;
    return width;
}

GlyphABC SystemFont::charABC(char32_t codePoint) const
{
    return impl->factsOf(codePoint).abc;
}

bool SystemFont::hasGlyph(char32_t codePoint) const
{
    return impl->glyphIndex(codePoint) != 0;
}

GlyphBitmap SystemFont::renderGlyph(char32_t codePoint) const
{
    GlyphBitmap out;
    if (!impl->load(codePoint)) return out;
    const FT_GlyphSlot slot = impl->face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    out.advance = static_cast<int32_t>((slot->advance.x + 32) >> 6);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = static_cast<int32_t>(bm.width);
    out.height = static_cast<int32_t>(bm.rows);
    out.coverage.assign(size_t(out.width) * size_t(out.height), 0);
    for (int32_t y = 0; y < out.height; ++y) {
        // Rows are stepped by `pitch`, which is in bytes and may include padding beyond the width.
        const unsigned char* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
        for (int32_t x = 0; x < out.width; ++x) {
            // Coverage is brought to 0..255: level 8 of 16 grays becomes 8 * 255 / 15 = 136. Mono
            // rows hold eight pixels a byte, leftmost in the high bit, so x = 10 tests 0x20 of
            // byte 1. Other pixel modes stay 0.
            uint8_t v = 0;
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                v = bm.num_grays == 256 ? row[x] : uint8_t(row[x] * 255 / std::max(1, bm.num_grays - 1));
            else if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            out.coverage[size_t(y) * size_t(out.width) + size_t(x)] = v;
        }
    }
    return out;
}

void SystemFont::drawText(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, int32_t x, int32_t y,
                          std::u16string_view text) const
{
    int32_t pen = x;
    // `y` is the top of the cell. With y = 100, an ascent of 18 and a glyph top of 14, the first
    // row lands on 104.
    const int32_t baseline = y + ascentPixels;
    for (char32_t c : toCodePoints(text)) {
        const GlyphBitmap g = renderGlyph(c);
        for (int32_t gy = 0; gy < g.height; ++gy) {
            const int32_t py = baseline - g.top + gy;
            if (py < 0 || py >= height) continue;
            for (int32_t gx = 0; gx < g.width; ++gx) {
                const int32_t px = pen + g.left + gx;
                if (px < 0 || px >= width) continue;
                const uint32_t v = g.coverage[size_t(gy) * size_t(g.width) + size_t(gx)];
                // `pitch` counts pixels here, not bytes.
                uint32_t& d = pixels[size_t(py) * size_t(pitch) + size_t(px)];
                // Keeps the brighter value, judged by the low byte, so overlapping glyphs do not
                // erase each other and zero coverage leaves the pixel untouched.
                if (v > (d & 0xFF)) d = 0xFF000000u | (v << 16) | (v << 8) | v;
            }
        }
        // Uses the same advances as textWidth, and moves on even when the glyph was clipped.
        pen += impl->factsOf(c).advance;
    }
}

} // namespace platform
