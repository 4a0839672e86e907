// Glyph sheets of the bitmap fonts, drawn from free fonts with FreeType at twice the font's own
// pixel size (a raw pixel is 2 × 2 texels). Every cell starts at the line's top and ends at its
// ink's bottom, so the glyph hangs from the pen line as the font draws it; cells are cropped to
// the ink that shows across (whole raw pixels, without traces or a lone faint fringe column), so
// a letter advances by its own width plus the font's letter spacing. The
// vertical layout follows the metrics the loader sets: capitals start `upperLine` raw pixels and
// small letters `lowerLine` raw pixels below the top of a cell, which picks the font size.
#pragma once

#include "engine/media/images/SkinSheet.h"
#include "platform/SystemFont.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fontsheets
{

// 8-bit coverage, rows from the top.
struct Coverage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;

    Coverage() = default;
    Coverage(int w, int h) : width(w), height(h), alpha(size_t(w) * size_t(h), 0) {}
    uint8_t at(int x, int y) const { return alpha[size_t(y) * size_t(width) + size_t(x)]; }
    uint8_t& at(int x, int y) { return alpha[size_t(y) * size_t(width) + size_t(x)]; }
};

struct FontStyle {
    std::string folder; // "font-small": names the sheets
    std::string face;   // fontconfig pattern of the free font
    int upperLine = 0;  // raw pixels from the cell top to the top of capitals
    int lowerLine = 0;  // raw pixels to the top of small letters; equal to upperLine: size by capHeight
    int capHeight = 0;  // raw pixels, when the lines do not pick the size
    int outline = 0;    // black outline around the glyphs, texels
    int letterSpacing = 1;
    int spaceWidth = 4;
    bool bClearWhite = true; // transparent texels are white (else black)
    bool bGradient = false;  // the fill darkens a little towards the baseline
};

// Where the font's lines fall in a cell, in texels from the cell top.
struct Layout {
    int baseline = 0; // bottom of the capitals
    int capTop = 0;   // top of the capitals' ink
    int smallTop = 0; // top of the small letters' ink
};

// One cell of a sheet: its pixels (0xAARRGGBB, rows from the top) and size in texels.
struct Cell {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// A symbol's picture in a box of `size` texels, white coverage on nothing.
using IconPainter = std::function<Coverage(int size)>;

class GlyphSheetMaker
{
public:
    // Null font when the face cannot be found or no size gives the requested lines.
    explicit GlyphSheetMaker(const FontStyle& style);

    bool ok() const { return font != nullptr; }
    const Layout& layout() const { return lines; }
    const platform::SystemFont* systemFont() const { return font.get(); }

    // The glyph of a code point; a blank cell for one the face lacks or a control character.
    Cell glyphCell(char32_t codePoint) const;
    // A blank cell a space wide (what the font's space advances).
    Cell spaceCell() const;
    // A blank cell one raw pixel wide.
    Cell blankCell() const;
    // A symbol drawn in a square box from the capitals' top to the baseline.
    Cell iconCell(const IconPainter& paint) const;

private:
    Cell finish(const Coverage& ink, int inkTop) const;

    FontStyle style;
    std::unique_ptr<platform::SystemFont> font;
    Layout lines;
};

// Cells packed into sheets of at most `maxSide` texels square, in cell order, two texels apart.
struct PackedSheet {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    std::vector<SkinRecord> cells;
};
std::vector<PackedSheet> packCells(const std::vector<Cell>& cells, int maxSide, bool bClearWhite);

} // namespace fontsheets
