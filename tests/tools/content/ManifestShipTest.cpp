// The ship's sheets as the game lays them over each other: the hull's frames bank from side to side
// and are level in the middle, the paint lies on the hull inside its outline and off the canopy,
// and the engine flames are soft with their core at the nozzle.
#include "engine/core/files/FileManager.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/images/SkinSheet.h"

#include "ContentManifest.h"
#include "ManifestFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

using manifesttest::ManifestTest;
using manifesttest::parseSheet;

} // namespace

using ManifestShipTest = ManifestTest;

TEST_F(ManifestShipTest, ShipFramesBankFromSideToSideAndAreLevelInTheMiddle)
{
    // The game shows the hull sheet's middle frame while the ship flies up the screen without
    // steering, and the frames either side as it banks (16 frames of 128 x 128 texels, the ship
    // pointing right). No frame may show the ship edge on: every one spans at least two fifths of
    // its length across, the middle one is the widest (the fighter seen level from above), and the frames on
    // either side of it mirror each other's width.
    FileManager files;
    files.rootFolder = W(contentmanifest::binaryDir() + "/content/KZ5.dat/");
    files.bUseWad = false;
    constexpr int CELL = 128;
    for (const char* file : {"gfx/spaceship-plain.tga", "gfx/spaceship-kestrov.tga"}) {
        SCOPED_TRACE(file);
        MemoryImageFile hull(files, W(file), 0);
        const int columns = hull.width / CELL, frames = columns * (hull.height / CELL);
        ASSERT_EQ(frames, 16);
        std::vector<int> across(size_t(frames), 0);
        for (int frame = 0; frame < frames; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            const int left = frame % columns * CELL, top = frame / columns * CELL;
            int x0 = CELL, x1 = -1, y0 = CELL, y1 = -1;
            for (int y = 0; y < CELL; ++y)
                for (int x = 0; x < CELL; ++x)
                    if ((hull.pixel(left + x, top + y) >> 24) >= 0x80)
                        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            ASSERT_GE(x1, x0);
            const int along = x1 - x0 + 1;
            across[size_t(frame)] = y1 - y0 + 1;
            EXPECT_GE(across[size_t(frame)] * 5, along * 2) << "edge on: " << across[size_t(frame)] << " of " << along;
        }
        const int middle = frames / 2;
        for (int frame = 0; frame < frames; ++frame) {
            EXPECT_LE(across[size_t(frame)], across[size_t(middle)]) << "frame " << frame;
            if (frame > 0 && frame < middle) {
                EXPECT_NEAR(across[size_t(middle - frame)], across[size_t(middle + frame)], 2) << "frames +-" << frame;
            }
        }
        EXPECT_GE(across[size_t(middle)], CELL * 3 / 4) << "the level fighter's wings";
    }
}

TEST_F(ManifestShipTest, ShipPaintLiesOnTheHullInsideItsOutlineAndOffTheCanopy)
{
    // The game draws a paint sheet's frame over the same frame of the hull and the canopy sheets
    // (16 frames of 128 x 128 texels). Paint must stay on the hull, inside the rim that outlines
    // the ship, and off the canopy. A frame that shows the ship nearly edge on (a sliver) is left
    // out: there the paint is the coloured edge itself.
    FileManager files;
    files.rootFolder = W(contentmanifest::binaryDir() + "/content/KZ5.dat/");
    files.bUseWad = false;
    MemoryImageFile hull(files, u"gfx/spaceship-plain.tga", 0);
    MemoryImageFile canopy(files, u"gfx/spaceship-cockpit.tga", 0);
    constexpr int CELL = 128;
    auto solid = [](const MemoryImageFile& image, int x, int y) {
        return x >= 0 && y >= 0 && x < image.width && y < image.height && (image.pixel(x, y) >> 24) >= 0x80;
    };
    int painted = 0;
    for (const char* part : {"fuselage-A", "fuselage-B", "fuselage-C", "fuselage-D", "pods-A", "pods-B", "pods-C",
                             "wing-A", "wing-B", "wing-C", "wing-D"}) {
        MemoryImageFile paint(files, W(std::string("gfx/spaceship-paintjob-") + part + ".tga"), 0);
        ASSERT_EQ(paint.width, hull.width);
        ASSERT_EQ(paint.height, hull.height);
        const bool bFuselage = std::string(part).rfind("fuselage", 0) == 0;
        for (int frame = 0; frame < (hull.width / CELL) * (hull.height / CELL); ++frame) {
            SCOPED_TRACE(std::string(part) + " frame " + std::to_string(frame));
            const int left = frame % (hull.width / CELL) * CELL, top = frame / (hull.width / CELL) * CELL;
            int hullTop = CELL, hullBottom = -1;
            for (int y = top; y < top + CELL; ++y)
                for (int x = left; x < left + CELL; ++x)
                    if (solid(hull, x, y))
                        hullTop = std::min(hullTop, y - top), hullBottom = std::max(hullBottom, y - top);
            if (hullBottom - hullTop < CELL * 3 / 10) continue;
            int offHull = 0, onRim = 0, onCanopy = 0;
            for (int y = top; y < top + CELL; ++y)
                for (int x = left; x < left + CELL; ++x) {
                    const uint32_t coverage = paint.pixel(x, y) >> 24;
                    if (coverage < 0x20) continue;
                    ++painted;
                    if (!solid(hull, x, y)) {
                        ++offHull;
                        continue;
                    }
                    if (coverage < 0x80) continue; // an antialiased fringe covers nothing
                    onRim += !solid(hull, x - 1, y) || !solid(hull, x + 1, y) || !solid(hull, x, y - 1) ||
                             !solid(hull, x, y + 1);
                    onCanopy += bFuselage && solid(canopy, x, y);
                }
            EXPECT_EQ(offHull, 0);
            EXPECT_EQ(onRim, 0);
            EXPECT_EQ(onCanopy, 0);
        }
    }
    EXPECT_GT(painted, 10000);
}

TEST_F(ManifestShipTest, EngineFlamesAreSoftWithTheirCoreAtTheNozzle)
{
    // The flame frames are drawn centred on the engine with the plume streaming out to the left;
    // the exhaust puffs are round. No frame may show an edge: its border is clear and coverage
    // changes gently from texel to texel. The flame is brightest at its nozzle, the frame's middle.
    FileManager files;
    files.rootFolder = W(contentmanifest::binaryDir() + "/content/KZ5.dat/");
    files.bUseWad = false;
    struct Sheet {
        const char* file;
        bool bFlame;
    };
    for (const Sheet& s : {Sheet{"gfx/exhaust5.tga", true}, Sheet{"gfx/particle-exhaust.tga", false}}) {
        MemoryImageFile image(files, W(s.file), 0);
        SkinSheet sheet;
        ASSERT_TRUE(
            parseSheet(contentmanifest::binaryDir() + "/content/KZ5.dat/" + s.file + ".ini.preload", s.file, sheet));
        for (size_t i = 0; i < sheet.records.size(); ++i) {
            SCOPED_TRACE(std::string(s.file) + " frame " + std::to_string(i));
            const SkinRecord& r = sheet.records[i];
            auto alpha = [&](int x, int y) { return int(image.pixel(r.left + x, r.top + y) >> 24); };
            int border = 0, steepest = 0, peak = 0, peakX = 0, peakY = 0;
            for (int y = 0; y < r.height; ++y)
                for (int x = 0; x < r.width; ++x) {
                    const int a = alpha(x, y);
                    if (x == 0 || y == 0 || x == r.width - 1 || y == r.height - 1) border = std::max(border, a);
                    if (x > 0) steepest = std::max(steepest, std::abs(a - alpha(x - 1, y)));
                    if (y > 0) steepest = std::max(steepest, std::abs(a - alpha(x, y - 1)));
                    const uint32_t p = image.pixel(r.left + x, r.top + y);
                    const int light = a * int(((p >> 16) & 0xFFu) + ((p >> 8) & 0xFFu) + (p & 0xFFu));
                    if (light > peak) peak = light, peakX = x, peakY = y;
                }
            EXPECT_LE(border, 2);
            EXPECT_LE(steepest, 48);
            EXPECT_GT(peak, 0);
            EXPECT_NEAR(peakY, r.height / 2, r.height / 8);
            if (s.bFlame) {
                // Frame 0 is the flame with its white-hot core; frame 1 the even glow around it.
                if (i == 0) {
                    EXPECT_NEAR(peakX, r.width / 2, r.width / 8) << "the flame is brightest at its nozzle";
                }
            } else {
                EXPECT_NEAR(peakX, r.width / 2, r.width / 8);
            }
        }
    }
}
