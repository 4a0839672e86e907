// A scalable system font on FreeType, found by face name through fontconfig or opened from a
// file: the text measuring and white-on-black rasterising that system-font text and the glyph
// sheet generator need. Sizes follow the classic cell-height convention: the requested height
// is the font's ascent plus descent, so a line of text is exactly that many pixels tall.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

// Left side bearing (A), ink width (B) and right side bearing (C) of one glyph, in whole
// pixels: A + B + C is the glyph's advance. A and C are negative where the ink overhangs.
struct GlyphABC {
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
};

// One glyph's coverage (0 to 255 per pixel, rows from the top) and where it sits relative to
// the pen on the baseline: `left` pixels to the right, `top` pixels above.
struct GlyphBitmap {
    int32_t width = 0;
    int32_t height = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t advance = 0;
    std::vector<uint8_t> coverage;
};

class SystemFont
{
public:
    // `face` is a fontconfig pattern ("Arial", "DejaVu Sans:bold"), resolved to the closest
    // installed face, or a path to a font file when it contains a '/'. `cellHeight` is the
    // line height in pixels (at least 1). Null when no face can be found or opened.
    static std::unique_ptr<SystemFont> open(const std::string& face, int32_t cellHeight);
    // The installed file that fontconfig picks for a pattern; empty when none.
    static std::string resolveFace(const std::string& pattern);

    ~SystemFont();
    SystemFont(const SystemFont&) = delete;
    SystemFont& operator=(const SystemFont&) = delete;

    const std::string& filePath() const { return path; }
    int32_t cellHeight() const { return cell; }
    // Pixels from the top of the cell down to the baseline.
    int32_t ascent() const { return ascentPixels; }

    // The width of the text as the sum of the whole-pixel advances (no kerning) and the cell
    // height. UTF-16; a lone surrogate counts as U+FFFD.
    int32_t textWidth(std::u16string_view text) const;
    GlyphABC charABC(char32_t codePoint) const;
    // False for a code point the face has no glyph for (it then draws the face's missing-glyph
    // box).
    bool hasGlyph(char32_t codePoint) const;
    GlyphBitmap renderGlyph(char32_t codePoint) const;

    // Draws white text on the 32-bit pixels (0xAARRGGBB, rows from the top, `pitch` pixels a
    // row) with the cell's top-left corner at (x, y). Each pixel covered becomes opaque grey of
    // its coverage, the brighter one where glyphs overlap; pixels outside the image are skipped.
    void drawText(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, int32_t x, int32_t y,
                  std::u16string_view text) const;

    // UTF-16 to code points, a lone surrogate becoming U+FFFD.
    static std::u32string toCodePoints(std::u16string_view text);

private:
    struct Impl;
    explicit SystemFont(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
    std::string path;
    int32_t cell = 0;
    int32_t ascentPixels = 0;
};

} // namespace platform
