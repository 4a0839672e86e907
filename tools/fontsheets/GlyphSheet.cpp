// Glyph cells from FreeType coverage: the font size that puts the capitals and the small letters
// on the requested lines, cells cropped to their ink, outlines, and the packing into sheets.
#include "GlyphSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace fontsheets
{

namespace
{

constexpr int LARGEST_CELL_HEIGHT = 400;
constexpr int CELL_GAP = 2;
// Columns of ink whose strongest texel covers less than these are a trace that shows nothing,
// or an antialiasing fringe.
constexpr uint8_t TRACE_COVERAGE = 32;
constexpr uint8_t FRINGE_COVERAGE = 128;

int roundUpEven(int v)
{
    return (v + 1) & ~1;
}

// The coverage grown by a disc of the radius: what an outline of that width covers.
Coverage dilate(const Coverage& in, int radius)
{
    Coverage out(in.width, in.height);
    const int reach = radius * radius + 1;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            uint8_t best = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    if (dx * dx + dy * dy > reach) continue;
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= in.width || sy >= in.height) continue;
                    best = std::max(best, in.at(sx, sy));
                }
            }
            out.at(x, y) = best;
        }
    }
    return out;
}

} // namespace

GlyphSheetMaker::GlyphSheetMaker(const FontStyle& s) : style(s)
{
    // The size whose capitals and small letters lie as far apart as the two lines (or whose
    // capitals are as tall as asked); among those, one with capitals of whole raw pixels.
    const bool bByLines = style.lowerLine > style.upperLine;
    const int wanted = bByLines ? 2 * (style.lowerLine - style.upperLine) : 2 * style.capHeight;
    int bestCell = 0, bestScore = 1 << 30;
    for (int cell = 6; cell <= LARGEST_CELL_HEIGHT; ++cell) {
        auto trial = platform::SystemFont::open(style.face, cell);
        if (!trial) return;
        const int capHeight = trial->renderGlyph(U'H').top;
        const int measured = bByLines ? capHeight - trial->renderGlyph(U'x').top : capHeight;
        const int score = std::abs(measured - wanted) * 4 + (capHeight % 2);
        if (score < bestScore) {
            bestScore = score;
            bestCell = cell;
        }
        if (measured > wanted + 2) break;
    }
    if (bestScore >= 4) return;
    font = platform::SystemFont::open(style.face, bestCell);
    lines.capTop = 2 * style.upperLine;
    lines.baseline = lines.capTop + font->renderGlyph(U'H').top;
    lines.smallTop = lines.baseline - font->renderGlyph(U'x').top;
}

Cell GlyphSheetMaker::blankCell() const
{
    Cell cell;
    cell.width = 2;
    cell.height = roundUpEven(lines.baseline);
    cell.pixels.assign(size_t(cell.width) * size_t(cell.height), style.bClearWhite ? 0x00FFFFFFu : 0u);
    return cell;
}

Cell GlyphSheetMaker::spaceCell() const
{
    Cell cell = blankCell();
    // A space-like cell advances like the space: its width plus the letter spacing.
    cell.width = std::max(2, 2 * (style.spaceWidth - style.letterSpacing));
    cell.pixels.assign(size_t(cell.width) * size_t(cell.height), style.bClearWhite ? 0x00FFFFFFu : 0u);
    return cell;
}

Cell GlyphSheetMaker::glyphCell(char32_t codePoint) const
{
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0) || !font->hasGlyph(codePoint)) return blankCell();
    const platform::GlyphBitmap g = font->renderGlyph(codePoint);
    int x0 = g.width, x1 = -1, y0 = g.height, y1 = -1;
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            if (!g.coverage[size_t(y) * size_t(g.width) + size_t(x)]) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return spaceCell();
    // A letter advances by the ink it shows. Columns that hold only a trace of coverage show
    // nothing and are left out. A cell is whole raw pixels wide: ink an odd number of texels wide
    // would leave its last raw pixel nearly empty when its outer column is a faint fringe, and the
    // letter would advance past what it draws (the gap after "r"), so that fringe column goes too.
    // Rows above the line's top are cut from the cell (see finish), so they do not count.
    const int shownTop = std::max(y0, g.top - lines.baseline);
    auto strongest = [&](int x) {
        uint8_t best = 0;
        for (int y = shownTop; y <= y1; ++y)
            best = std::max(best, g.coverage[size_t(y) * size_t(g.width) + size_t(x)]);
        return best;
    };
    while (x1 > x0 && strongest(x0) < TRACE_COVERAGE)
        ++x0;
    while (x1 > x0 && strongest(x1) < TRACE_COVERAGE)
        --x1;
    if ((x1 - x0) % 2 == 0 && x1 > x0) {
        const uint8_t left = strongest(x0), right = strongest(x1);
        if (std::min(left, right) < FRINGE_COVERAGE) {
            if (right <= left)
                --x1;
            else
                ++x0;
        }
    }
    Coverage ink(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            ink.at(x, y) = g.coverage[size_t(y0 + y) * size_t(g.width) + size_t(x0 + x)];
    return finish(ink, lines.baseline - g.top + y0);
}

Cell GlyphSheetMaker::iconCell(const IconPainter& paint) const
{
    const int size = lines.baseline - lines.capTop;
    return finish(paint(size), lines.capTop);
}

Cell GlyphSheetMaker::finish(const Coverage& ink, int inkTop) const
{
    const int r = style.outline;
    Cell cell;
    cell.width = std::max(2, roundUpEven(ink.width + 2 * r));
    cell.height = std::max(2, roundUpEven(inkTop + ink.height + r));
    // The fill, and around it the outline, in the cell's frame; ink above the line's top is cut.
    Coverage fill(cell.width, cell.height);
    for (int y = 0; y < ink.height; ++y) {
        const int cy = inkTop + y;
        if (cy < 0 || cy >= cell.height) continue;
        for (int x = 0; x < ink.width; ++x)
            fill.at(r + x, cy) = ink.at(x, y);
    }
    const Coverage outline = r > 0 ? dilate(fill, r) : fill;
    const uint32_t clear = style.bClearWhite ? 0x00FFFFFFu : 0u;
    const double gradientSpan = std::max(1, lines.baseline - lines.capTop);
    cell.pixels.resize(size_t(cell.width) * size_t(cell.height));
    for (int y = 0; y < cell.height; ++y) {
        double shade = 1.0;
        if (style.bGradient) shade = 1.0 - 0.3 * std::clamp((y - lines.capTop) / gradientSpan, 0.0, 1.0);
        for (int x = 0; x < cell.width; ++x) {
            const int f = fill.at(x, y);
            const int a = std::max(f, int(outline.at(x, y)));
            uint32_t& px = cell.pixels[size_t(y) * size_t(cell.width) + size_t(x)];
            if (a == 0) {
                px = clear;
                continue;
            }
            // White fill over a black outline, in straight alpha.
            const double white = r > 0 ? double(f) / double(a) : 1.0;
            const uint32_t v = uint32_t(std::lround(255.0 * white * shade));
            px = uint32_t(a) << 24 | v << 16 | v << 8 | v;
        }
    }
    return cell;
}

std::vector<PackedSheet> packCells(const std::vector<Cell>& cells, int maxSide, bool bClearWhite)
{
    std::vector<PackedSheet> sheets;
    std::vector<std::pair<size_t, SkinRecord>> placed;
    int x = 0, y = 0, rowHeight = 0;
    auto close = [&] {
        PackedSheet sheet;
        for (const auto& [index, rect] : placed) {
            sheet.width = std::max(sheet.width, rect.left + rect.width);
            sheet.height = std::max(sheet.height, rect.top + rect.height);
        }
        sheet.pixels.assign(size_t(sheet.width) * size_t(sheet.height), bClearWhite ? 0x00FFFFFFu : 0u);
        for (const auto& [index, rect] : placed) {
            const Cell& c = cells[index];
            for (int cy = 0; cy < c.height; ++cy)
                std::copy_n(&c.pixels[size_t(cy) * size_t(c.width)], c.width,
                            &sheet.pixels[size_t(rect.top + cy) * size_t(sheet.width) + size_t(rect.left)]);
            sheet.cells.push_back(rect);
        }
        sheets.push_back(std::move(sheet));
        placed.clear();
        x = y = rowHeight = 0;
    };
    for (size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        if (x + c.width > maxSide) {
            x = 0;
            y += rowHeight + CELL_GAP;
            rowHeight = 0;
        }
        if (y + c.height > maxSide) close();
        placed.push_back({i, SkinRecord{x, y, c.width, c.height}});
        x += c.width + CELL_GAP;
        rowHeight = std::max(rowHeight, c.height);
    }
    if (!placed.empty()) close();
    return sheets;
}

} // namespace fontsheets
