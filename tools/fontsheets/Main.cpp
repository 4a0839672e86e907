// The content build's font step: draws the glyph sheets of the game's five bitmap fonts for code
// page 1252 and the tiny font's two symbol sheets from free fonts, as TGA images with ".ini" skin
// sheets (one skin per cell, in symbol order), and lists them for the sheet compiler. Same bytes
// on every run.
//
//   kz5fontsheets --out <folder> --list <file> [--preview <folder>] [--part codepage|symbols]
// --preview also writes each sheet as a PNG over grey, to look at. --part codepage makes only the
// code page's sheets and its code-point table ("gfx/font/1252/1252.codepointLUT.bin"), --part
// symbols only the tiny font's symbol sheets; without it the step makes all of them. Exit status: 0 done, 1 a face
// is missing or a file could not be written, 2 wrong usage.
#include "GlyphSheet.h"
#include "Icons.h"

#include "engine/media/fonts/CodePage.h"
#include "engine/media/images/MemoryImageFile.h"
#include "tools/common/StepOutput.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

using namespace fontsheets;

namespace
{

// Sheets of the code-page fonts may be up to 1024 texels square (their textures allow it); the
// symbol sheets are loaded without that allowance.
constexpr int FONT_SHEET_SIDE = 1024;
constexpr int SYMBOL_SHEET_SIDE = 512;
// The tiny font's code-page sheet covers the symbols 33 to 128 only: from 129 on the code page's
// undefined bytes would land on the editor marks at 0x80.
constexpr int TINY_FIRST_SYMBOL = 33;
constexpr int TINY_SYMBOL_COUNT = 96;
constexpr char32_t DOTLESS_I = 0x0131;

struct FontEntry {
    FontStyle style;
    bool bTiny;
};

const FontEntry FONTS[] = {
    {{"font-tiny", "DejaVu Sans", 1, 1, 6, 0, 1, 3, true, false}, true},
    {{"font-small", "DejaVu Sans:bold", 2, 4, 0, 0, 1, 3, true, false}, false},
    {{"font-small-outline", "DejaVu Sans:bold", 3, 5, 0, 2, -1, 3, false, false}, false},
    {{"font-medium", "DejaVu Sans:bold", 4, 9, 0, 0, 1, 6, true, false}, false},
    {{"font-large", "DejaVu Sans Condensed:bold", 9, 19, 0, 4, -2, 12, false, true}, false},
};

void writePreview(const std::string& path, const PackedSheet& sheet)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sheet.width, sheet.height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < sheet.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + ptrdiff_t(y) * stride);
        for (int x = 0; x < sheet.width; ++x) {
            // Over mid grey, so that white fills and black outlines both show.
            const uint32_t p = sheet.pixels[size_t(y) * size_t(sheet.width) + size_t(x)];
            const uint32_t a = p >> 24;
            uint32_t out = 0xFF000000u;
            for (int shift : {0, 8, 16}) {
                const uint32_t c = (p >> shift) & 0xFF;
                out |= ((c * a + 0x80 * (255 - a)) / 255) << shift;
            }
            row[x] = out;
        }
    }
    cairo_surface_mark_dirty(surface);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

// A sheet's image, its ".ini" skin sheet and its preview.
bool writeSheet(StepOutput& output, const std::string& name, const PackedSheet& sheet)
{
    MemoryImageFile image(sheet.width, sheet.height);
    std::copy(sheet.pixels.begin(), sheet.pixels.end(), image.pImageData);
    const std::string path = output.out + "/" + name;
    if (!output.writeFile(path, image.encodeTGA()) || !output.writeFile(path + ".ini", skinSheetText(sheet.cells)))
        return false;
    if (!output.preview.empty()) writePreview(output.previewPath(name), sheet);
    output.addToList(name);
    return true;
}

std::vector<Cell> codePageCells(const GlyphSheetMaker& maker, bool bTiny)
{
    const CodePageTable table = builtinCodePage(u"1252");
    std::vector<Cell> cells;
    const int first = bTiny ? TINY_FIRST_SYMBOL : 0;
    const int count = bTiny ? TINY_SYMBOL_COUNT : int(table.count());
    for (int symbol = first; symbol < first + count; ++symbol) {
        if (symbol >= 1 && symbol < GUI_SYMBOL_COUNT)
            cells.push_back(maker.iconCell(guiSymbol(symbol, false)));
        else if (symbol == int(CODEPAGE_SPACE_SYMBOL))
            cells.push_back(maker.spaceCell()); // never becomes a glyph; keeps the numbering
        else if (symbol == 127)
            cells.push_back(maker.glyphCell(DOTLESS_I));
        else
            cells.push_back(maker.glyphCell(table.codePoints[size_t(symbol)]));
    }
    return cells;
}

// The code page's code-point table in the lookup-file form the fonts read: a leading word, the
// count, then one 32-bit entry per symbol.
std::string codePointTable(const CodePageTable& table)
{
    std::string bytes;
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes += char((v >> (8 * i)) & 0xFF);
    };
    put(0);
    put(table.count());
    for (uint16_t codePoint : table.codePoints)
        put(codePoint);
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    StepOutput output("kz5fontsheets");
    if (!output.parseArguments(argc, argv)) return 2;
    const bool bCodePage = output.part.empty() || output.part == "codepage";
    const bool bSymbols = output.part.empty() || output.part == "symbols";
    if (!bCodePage && !bSymbols) {
        std::fprintf(stderr, "kz5fontsheets: unknown part '%s'\n", output.part.c_str());
        return 2;
    }
    if (!bCodePage) {
        // The code page's sheets belong to the code page's archive; copies that an older build
        // left beside the symbol sheets must not be packed into the main archive.
        std::error_code ec;
        std::filesystem::remove_all(output.out + "/gfx/font/1252", ec);
    }
    if (bCodePage && !output.writeFile(output.out + "/gfx/font/1252/1252.codepointLUT.bin",
                                       codePointTable(builtinCodePage(u"1252"))))
        return 1;

    for (const FontEntry& entry : FONTS) {
        if (!bCodePage && !entry.bTiny) continue;
        GlyphSheetMaker maker(entry.style);
        if (!maker.ok()) {
            std::fprintf(stderr, "kz5fontsheets: no size of '%s' fits %s\n", entry.style.face.c_str(),
                         entry.style.folder.c_str());
            return 1;
        }
        const std::vector<PackedSheet> sheets =
            bCodePage ? packCells(codePageCells(maker, entry.bTiny), FONT_SHEET_SIDE, entry.style.bClearWhite)
                      : std::vector<PackedSheet>{};
        for (size_t n = 0; n < sheets.size(); ++n) {
            const std::string name = "gfx/font/1252/" + entry.style.folder + "-" + std::to_string(n + 1) + ".tga";
            if (!writeSheet(output, name, sheets[n])) return 1;
        }
        if (!entry.bTiny || !bSymbols) continue;

        // The tiny font's symbol sheets share its lines.
        std::vector<Cell> gui{maker.blankCell()};
        for (int code = 1; code < GUI_SYMBOL_COUNT; ++code)
            gui.push_back(maker.iconCell(guiSymbol(code, true)));
        std::vector<Cell> editor;
        for (int index = 0; index < EDITOR_SYMBOL_COUNT; ++index)
            editor.push_back(maker.iconCell(editorSymbol(index)));
        for (auto& [name, cells] : {std::pair{"gfx/font/font-tiny-GUIsymbols.tga", gui},
                                    std::pair{"gfx/font/font-tiny-editorsymbols.tga", editor}}) {
            const std::vector<PackedSheet> packed = packCells(cells, SYMBOL_SHEET_SIDE, entry.style.bClearWhite);
            if (packed.size() != 1 || !writeSheet(output, name, packed.front())) return 1;
        }
    }
    return output.writeList() ? 0 : 1;
}
