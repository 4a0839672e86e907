// A windowed 800 × 480 graphics service with the default camera, the text table in English
// (code page 1252, composite characters on) and a resource directory, plus glyph sheets made in
// memory: cells of solid colour whose sizes the tests choose, so that widths, heights and the
// texels a font copies or draws can be checked exactly, and two ready fonts: one of such solid
// glyphs and one without glyphs for layout alone.
#pragma once

#include "support/GraphicsFixture.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/language/Language.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"

#include <functional>
#include <memory>
#include <vector>

namespace fonttest
{

// One glyph cell: size in raw pixels (2 × 2 texels each) and its solid colour.
struct Cell {
    int widthRaw = 0;
    int heightRaw = 0;
    uint32_t colour = 0xFFFFFFFFu;
};

// The colour of the cells of the standard test sheet: the symbol number in the low bits.
inline uint32_t symbolColour(int symbol)
{
    return 0xFF000000u | (uint32_t(symbol) << 8) | 0x40u;
}

class FontFixture : public graphicstest::GraphicsFixture
{
protected:
    void SetUp() override
    {
        GraphicsFixture::SetUp();
        configure({{u"bFullScreen", u"No"}, {u"videoModeWidth", u"800"}});
        ZeqGraphics* g = start(graphicstest::adapter({{1920, 1080}}));
        Matrix proj = matrixPerspectiveLH(2.0f, 2.0f * g->screenAspect, 1.0f, 1048576.0f);
        Matrix view = matrixLookAtLH(Vec3(0.5f, -0.5f, -400.0f), Vec3(0.5f, -0.5f, 0.0f), Vec3(0, 1, 0));
        g->dxDevice->setTransform(GFXTS_PROJECTION, &proj);
        g->dxDevice->setTransform(GFXTS_VIEW, &view);
        g->beginFrame();
        engine->frameCount = 1;
        language = new Language();
        language->setCurrentLanguage(0);
        engine->pLanguage = language;
        resources = new ResourceManager();
        engine->pResourceManager = resources;
    }

    void TearDown() override
    {
        fonts.clear();
        sheets.clear();
        engine->pResourceManager = nullptr;
        delete resources;
        engine->pLanguage = nullptr;
        delete language;
        GraphicsFixture::TearDown();
    }

    // A sheet of the given cells, 16 to a row in slots of 32 × 32 texels, with one quad per
    // cell in cell order; registered under `name` when one is given.
    Texture* makeSheet(const std::vector<Cell>& cells, const UString& name = u"")
    {
        constexpr int SLOT_W = 32, SLOT_H = 32, PER_ROW = 16;
        const int rows = int(cells.size() + PER_ROW - 1) / PER_ROW;
        auto* sheet = new Texture(SLOT_W * PER_ROW, SLOT_H * std::max(rows, 1), Texture::KEEP_SOURCE);
        for (Skin* s : sheet->skins)
            s->netDelete();
        sheet->skins.clear();
        MemoryImageFile* image = sheet->getSavedSourceData();
        image->clear(nullptr, false);
        for (size_t i = 0; i < cells.size(); ++i) {
            const int left = int(i % PER_ROW) * SLOT_W, top = int(i / PER_ROW) * SLOT_H;
            const Cell& c = cells[i];
            for (int y = 0; y < 2 * c.heightRaw; ++y)
                for (int x = 0; x < 2 * c.widthRaw; ++x)
                    image->pixel(left + x, top + y) = c.colour;
            auto* quad = new Quad();
            quad->texture = sheet;
            quad->setSourceRect(PixelRect{left, top, top + 2 * c.heightRaw, left + 2 * c.widthRaw});
            sheet->skins.push_back(quad);
        }
        sheet->copyImageData(image, nullptr, nullptr);
        sheets.emplace_back(sheet);
        if (!name.empty()) resources->addResource(sheet, name);
        return sheet;
    }

    // The standard 256-cell sheet of code page 1252: every cell 3 raw pixels wide and 8 high,
    // except the overrides.
    std::vector<Cell> standardCells(const std::function<void(int, Cell&)>& adjust = {})
    {
        std::vector<Cell> cells(256);
        for (int s = 0; s < 256; ++s) {
            cells[s] = Cell{3, 8, symbolColour(s)};
            if (adjust) adjust(s, cells[s]);
        }
        return cells;
    }

    FontQuad* makeFont()
    {
        fonts.push_back(std::make_unique<FontQuad>());
        return fonts.back().get();
    }

    // A font of the standard sheet's solid 3 × 8 glyphs, each in its own colour.
    FontQuad* solidFont()
    {
        makeSheet(standardCells(), u"solidTex1");
        FontQuad* font = makeFont();
        font->loadSheets(u"solidTex");
        font->createFontCache();
        return font;
    }

    // A font without glyphs, for what is laid out but not drawn: every character advances one
    // pixel, lines are 10 high.
    FontQuad* countingFont()
    {
        FontQuad* font = makeFont();
        font->spaceWidth = 1;
        font->fontHeight = 10;
        return font;
    }

    static int alpha(const Renderable& r) { return int(r.color >> 24); }

    std::vector<uint32_t> frame()
    {
        std::unique_ptr<CapturedImage> image(graphics->captureBackBuffer());
        return image->pixels;
    }

    static uint32_t pixel(const std::vector<uint32_t>& px, int x, int y) { return px[size_t(y) * 800 + size_t(x)]; }

    // Pixel coordinates (x right, y down from the top-left) of a world point on z = 0.
    static int screenX(float worldX) { return int(worldX + 400.0f); }
    static int screenY(float worldY) { return int(240.0f - worldY); }

    Language* language = nullptr;
    ResourceManager* resources = nullptr;
    std::vector<std::unique_ptr<FontQuad>> fonts;
    std::vector<std::unique_ptr<Texture>> sheets;
};

} // namespace fonttest
