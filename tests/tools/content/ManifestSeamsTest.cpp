// Pictures the game stretches, repeats or lays over black show no seam: the menu frames are alike
// between their insets, the repeating textures tile without seams, and the star map's galaxy fades
// into black before its edges.
#include "engine/core/files/FileManager.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/images/SkinSheet.h"

#include "ContentManifest.h"
#include "ManifestFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{

using manifesttest::ManifestTest;
using manifesttest::parseSheet;

} // namespace

using ManifestSeamsTest = ManifestTest;

TEST_F(ManifestSeamsTest, MenuFramesStretchBetweenTheirInsets)
{
    // The menu items stretch frames 0 and 1 of these sets between their left and right insets:
    // every column between them must be the same, or stretching would smear a feature.
    struct Frame {
        const char* file;
        int inset;
    };
    for (const Frame& item : {Frame{"gfx/gui/game/button.tga", 25}, Frame{"gfx/gui/game/editbox.tga", 25},
                              Frame{"gfx/gui/game/colorSwatch.tga", 8}}) {
        SCOPED_TRACE(item.file);
        FileManager files;
        files.rootFolder = W(contentmanifest::binaryDir() + "/content/KZ5.dat/");
        files.bUseWad = false;
        MemoryImageFile image(files, W(item.file), 0);
        SkinSheet sheet;
        ASSERT_TRUE(parseSheet(contentmanifest::binaryDir() + "/content/KZ5.dat/" + item.file + ".ini.preload",
                               item.file, sheet));
        ASSERT_GE(sheet.records.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            const SkinRecord& r = sheet.records[i];
            for (int y = r.top; y < r.top + r.height; ++y)
                for (int x = r.left + item.inset; x < r.left + r.width - item.inset; ++x) {
                    // Fully transparent pixels only lend their colour to filtered edges.
                    const uint32_t p = image.pixel(x, y), first = image.pixel(r.left + item.inset, y);
                    ASSERT_EQ((p >> 24) ? p : p & 0xFF000000u, (first >> 24) ? first : first & 0xFF000000u)
                        << "frame " << i << " at " << x << "," << y;
                }
        }
    }
}

TEST_F(ManifestSeamsTest, RepeatingTexturesTileWithoutSeams)
{
    // Where a texture repeats, the step from its last column (row) to its first is no larger
    // than the steps between neighbours inside it.
    struct Tile {
        const char* file;
        bool bVertical; // repeats vertically too
    };
    const Tile tiles[] = {{"gfx/rock1.tga", true},
                          {"gfx/underwaterRock.jpg", true},
                          {"gfx/cave-wallupper.tga", true},
                          {"gfx/cave-walllower.jpg", true},
                          {"gfx/starfield5.jpg", true},
                          {"gfx/starfield4-hyperspace.jpg", true},
                          {"gfx/storm1.jpg", true},
                          {"gfx/swater4.tga", true},
                          {"gfx/stormFG.tga", true},
                          {"gfx/cave-trims.tga", false},
                          {"gfx/underwaterRockTrims.tga", false},
                          {"gfx/grass.tga", false},
                          {"gfx/seaweed.tga", false},
                          {"gfx/moss.tga", false},
                          {"gfx/warningstrip4.tga", false},
                          {"gfx/plasmaNoise.tga", false},
                          {"gfx/lightning-redone.tga", false}};
    for (const Tile& tile : tiles) {
        SCOPED_TRACE(tile.file);
        FileManager files;
        files.rootFolder = W(contentmanifest::binaryDir() + "/content/KZ5.dat/");
        files.bUseWad = false;
        MemoryImageFile image(files, W(tile.file), 0);
        // The difference of two pixels as they show: colour weighted by coverage, and coverage.
        auto step = [&](int x0, int y0, int x1, int y1) {
            const uint32_t a = image.pixel(x0, y0), b = image.pixel(x1, y1);
            const double alphaA = (a >> 24) / 255.0, alphaB = (b >> 24) / 255.0;
            double d = std::abs(alphaA - alphaB) * 255;
            for (int shift = 0; shift < 24; shift += 8)
                d += std::abs(((a >> shift) & 0xFF) * alphaA - ((b >> shift) & 0xFF) * alphaB);
            return d;
        };
        double seam = 0, inside = 0;
        for (int y = 0; y < image.height; ++y) {
            seam += step(image.width - 1, y, 0, y);
            for (int x = 1; x < image.width; ++x)
                inside += step(x - 1, y, x, y);
        }
        inside /= image.width - 1;
        EXPECT_LE(seam, inside * 1.5 + image.height) << "across the sides";
        if (!tile.bVertical) continue;
        seam = inside = 0;
        for (int x = 0; x < image.width; ++x) {
            seam += step(x, image.height - 1, x, 0);
            for (int y = 1; y < image.height; ++y)
                inside += step(x, y - 1, x, y);
        }
        inside /= image.height - 1;
        EXPECT_LE(seam, inside * 1.5 + image.width) << "across the top and bottom";
    }
}

TEST_F(ManifestSeamsTest, TheGalaxyFadesIntoBlackBeforeItsEdges)
{
    // The star map shows the galaxy at its own size over black: its outermost rows and columns are
    // black (a JPEG's few levels of noise aside) and its rim darkens smoothly towards them, so no
    // edge of the picture ever shows; its middle holds the light.
    FileManager files;
    files.rootFolder = W(contentmanifest::binaryDir() + "/content/KZ5.dat/");
    files.bUseWad = false;
    MemoryImageFile image(files, u"gfx/galaxy5.jpg", 0);
    ASSERT_GT(image.width, 0);
    auto level = [&](int x, int y) {
        const uint32_t p = image.pixel(x, y);
        return std::max({(p >> 16) & 0xFFu, (p >> 8) & 0xFFu, p & 0xFFu});
    };
    // The mean level of a band of the picture, the fraction t0 to t1 of the way in from an edge.
    auto band = [&](double t0, double t1) {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const double in =
                    std::min({double(x) / image.width, double(y) / image.height,
                              double(image.width - 1 - x) / image.width, double(image.height - 1 - y) / image.height});
                if (in < t0 || in >= t1) continue;
                sum += level(x, y);
                ++n;
            }
        return n ? sum / n : 0.0;
    };
    uint32_t edge = 0;
    for (int x = 0; x < image.width; ++x)
        edge = std::max({edge, level(x, 0), level(x, image.height - 1)});
    for (int y = 0; y < image.height; ++y)
        edge = std::max({edge, level(0, y), level(image.width - 1, y)});
    EXPECT_LE(edge, 8u) << "the outermost rows and columns";
    const double rim = band(0.0, 0.02), inner = band(0.02, 0.05), middle = band(0.3, 0.51);
    EXPECT_LT(rim, 2.0);
    EXPECT_LT(rim, inner + 0.5) << "the rim darkens outwards";
    EXPECT_GT(middle, 20.0 * std::max(rim, 1.0)) << "the light is in the middle";
}
