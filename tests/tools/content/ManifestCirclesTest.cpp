// Sprites drawn where the game puts their objects' origins and collision circles (two pixels a
// world unit): the spawner's hatch at its first frame's origin, the obstacles at the size of their
// circles with a frame per damage stage, the mothership's hull edge on its circle with the tubes
// below it, the jellyfish boss's bell over its circle with the lure over its weak spot, and the
// crystal and the cave boss over theirs.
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

using ManifestCirclesTest = ManifestTest;

TEST_F(ManifestCirclesTest, TheSpawnersHatchLiesAtTheOriginOfItsFirstFrame)
{
    // The spawner puts its ring, its circle and the enemies it lets out at frame 0's origin: the
    // hatch (a dark opening) must be drawn there, wherever the sheet moves the origin to.
    const std::string folder = contentmanifest::binaryDir() + "/content/KZ5.dat/";
    SkinSheet sheet;
    ASSERT_TRUE(parseSheet(folder + "gfx/spawner.tga.ini.preload", "gfx/spawner.tga", sheet));
    ASSERT_EQ(sheet.records.size(), 2u);
    FileManager files;
    files.rootFolder = W(folder);
    files.bUseWad = false;
    MemoryImageFile image(files, u"gfx/spawner.tga", 0);
    const SkinRecord& r = sheet.records[0];
    auto dark = [](uint32_t p) {
        const uint32_t red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
        return (p >> 24) >= 0xC0 && red < 0x40 && green < 0x40 && blue < 0x40;
    };
    const int originX = r.left + r.width / 2 - r.originAdjustX;
    const int originY = r.top + r.height / 2 - r.originAdjustY;
    for (int dy = -3; dy <= 3; dy += 3)
        for (int dx = -3; dx <= 3; dx += 3)
            EXPECT_TRUE(dark(image.pixel(originX + dx, originY + dy))) << "at " << dx << ", " << dy;
    // The sheet does move the origin off the centre: as far on the other side lies the pod's body.
    EXPECT_NE(r.originAdjustX, 0);
    EXPECT_FALSE(dark(image.pixel(r.left + r.width / 2 + r.originAdjustX, r.top + r.height / 2)));
}

TEST_F(ManifestCirclesTest, ObstaclesAreDrawnAtTheSizeOfTheirCirclesAndShowEveryStage)
{
    // Sprites are drawn at two pixels a world unit. Each obstacle's opaque picture spans its
    // collision circles (in world units, with a little rim), each damage stage's frame differs
    // from the one before, and the frames are as many as the stages the game counts.
    struct Sheet {
        const char* file;
        size_t frames;
        // Per frame: the width and height the circles span, in world units, and the height of
        // their middle above the sprite's origin.
        float width[5], height[5], middleY;
    };
    const Sheet sheets[] = {
        // One circle of 22 units, 4 units below the origin.
        {"gfx/barrier-sphere.tga", 3, {44, 44, 44}, {44, 44, 44}, -4.0f},
        // Three circles in a row, 22 units apart; the last kind's are larger.
        {"gfx/barrier5.tga", 5, {68, 68, 68, 68, 76}, {24, 32, 32, 24, 40}, 0.0f},
        {"gfx/safebox.tga", 4, {80, 80, 80, 80}, {80, 80, 80, 80}, 0.0f},
        // A circle of 40 units inside a taller egg.
        {"gfx/eggShell.tga", 4, {80, 80, 80, 80}, {80, 80, 80, 80}, 0.0f},
    };
    const std::string folder = contentmanifest::binaryDir() + "/content/KZ5.dat/";
    for (const Sheet& s : sheets) {
        SCOPED_TRACE(s.file);
        SkinSheet sheet;
        ASSERT_TRUE(parseSheet(folder + s.file + ".ini.preload", s.file, sheet));
        ASSERT_EQ(sheet.records.size(), s.frames);
        FileManager files;
        files.rootFolder = W(folder);
        files.bUseWad = false;
        MemoryImageFile image(files, W(s.file), 0);
        std::vector<uint32_t> previous;
        for (size_t i = 0; i < s.frames; ++i) {
            SCOPED_TRACE(i);
            const SkinRecord& r = sheet.records[i];
            int left = r.width, right = -1, top = r.height, bottom = -1;
            std::vector<uint32_t> pixels;
            for (int y = 0; y < r.height; ++y)
                for (int x = 0; x < r.width; ++x) {
                    const uint32_t p = image.pixel(r.left + x, r.top + y);
                    pixels.push_back(p);
                    if ((p >> 24) < 0x80) continue;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            const float width = (right - left + 1) / 2.0f, height = (bottom - top + 1) / 2.0f;
            EXPECT_GE(width, s.width[i]);
            EXPECT_LE(width, s.width[i] * 1.15f + 4.0f);
            if (std::string(s.file) == "gfx/eggShell.tga") {
                EXPECT_GT(height, width) << "an egg stands taller than it is wide";
            } else {
                EXPECT_GE(height, s.height[i]);
                EXPECT_LE(height, s.height[i] * 1.15f + 8.0f);
                // Image rows run down, world units up.
                const float middle = (r.height / 2.0f - (top + bottom + 1) / 2.0f) / 2.0f;
                EXPECT_NEAR(middle, s.middleY, 2.0f);
            }
            if (!previous.empty() && previous.size() == pixels.size()) {
                size_t differing = 0;
                for (size_t k = 0; k < pixels.size(); ++k)
                    if (pixels[k] != previous[k]) ++differing;
                EXPECT_GE(differing * 100, pixels.size()) << "frame " << i << " looks like the one before";
            }
            previous = pixels;
        }
    }
    // The lights: five frames, one light fewer in each, so that the middle stage is the yellow one.
    SkinSheet leds;
    ASSERT_TRUE(parseSheet(folder + "gfx/barrier5-damageleds.tga.ini.preload", "leds", leds));
    ASSERT_EQ(leds.records.size(), 5u);
    FileManager files;
    files.rootFolder = W(folder);
    files.bUseWad = false;
    MemoryImageFile image(files, W("gfx/barrier5-damageleds.tga"), 0);
    int64_t brighter = INT64_MAX;
    for (const SkinRecord& r : leds.records) {
        int64_t light = 0;
        for (int y = r.top; y < r.top + r.height; ++y)
            for (int x = r.left; x < r.left + r.width; ++x) {
                const uint32_t p = image.pixel(x, y);
                light += static_cast<int64_t>((p >> 24) & 0xFF) * ((p >> 8) & 0xFF) / 255;
            }
        EXPECT_LT(light, brighter);
        brighter = light;
    }
}

TEST_F(ManifestCirclesTest, TheMothershipsHullEdgeIsItsCircleWithTheTubesBelowIt)
{
    // The boss's circle (radius 700, centred 600 above its origin) is the hull's lower edge, and
    // the launch tubes and the cannon's mouth lie where the game fires from, in the boss's own
    // units at two pixels a unit; the origin is the frame's middle, for both sprites.
    const std::string folder = contentmanifest::binaryDir() + "/content/KZ5.dat/";
    FileManager files;
    files.rootFolder = W(folder);
    files.bUseWad = false;
    for (const char* file : {"gfx/mothershipFront.tga", "gfx/mothershipBack.tga"}) {
        SCOPED_TRACE(file);
        SkinSheet sheet;
        ASSERT_TRUE(parseSheet(folder + file + ".ini.preload", file, sheet));
        ASSERT_EQ(sheet.records.size(), 1u);
        EXPECT_EQ(sheet.records[0].width, 1400);
        EXPECT_EQ(sheet.records[0].height, 1000);
        EXPECT_EQ(sheet.records[0].originAdjustX, 0);
        EXPECT_EQ(sheet.records[0].originAdjustY, 0);
    }
    SkinSheet sheet;
    ASSERT_TRUE(parseSheet(folder + "gfx/mothershipFront.tga.ini.preload", "front", sheet));
    const SkinRecord& r = sheet.records[0];
    MemoryImageFile image(files, u"gfx/mothershipFront.tga", 0);
    auto alphaAt = [&](double x, double y) {
        const int px = r.left + r.width / 2 + static_cast<int>(std::lround(2.0 * x));
        const int py = r.top + r.height / 2 - static_cast<int>(std::lround(2.0 * y));
        return image.pixel(px, py) >> 24;
    };
    for (double x : {-70.0, -50.0, 50.0, 70.0}) {
        SCOPED_TRACE(x);
        const double edge = 600.0 - std::sqrt(700.0 * 700.0 - x * x);
        EXPECT_GE(alphaAt(x, edge + 6.0), 0xF0u) << "hull above the arc";
        EXPECT_EQ(alphaAt(x, edge - 6.0), 0u) << "nothing below it between the cannon and the wings";
    }
    const double tubes[8][2] = {{-165, -210}, {-214, -193}, {-263, -176}, {-312, -160},
                                {165, -210},  {214, -193},  {263, -176},  {312, -160}};
    for (const auto& t : tubes) {
        SCOPED_TRACE(t[0]);
        EXPECT_GE(alphaAt(t[0], t[1]), 0xF0u) << "a tube's mouth";
        EXPECT_EQ(alphaAt(t[0], t[1] - 15.0), 0u) << "open space below the mouth";
    }
    EXPECT_GE(alphaAt(0.0, -190.0), 0xF0u) << "the cannon's mouth";
}

TEST_F(ManifestCirclesTest, TheJellyfishBossesBellCoversItsCircleWithTheLureOverItsWeakSpot)
{
    // The bell is drawn in the boss's own units about the frame's middle (two pixels a unit): the
    // dome over the circle of 90 at (-10, 0), nothing beyond its front but the glowing lure over
    // the weak spot's circle at (98, 8). A tentacle is thick at its root (left) and ends in a red
    // stinger (right), where its bolts leave.
    const std::string folder = contentmanifest::binaryDir() + "/content/KZ5.dat/";
    FileManager files;
    files.rootFolder = W(folder);
    files.bUseWad = false;
    SkinSheet sheet;
    ASSERT_TRUE(parseSheet(folder + "gfx/jellyfishBoss.tga.ini.preload", "bell", sheet));
    ASSERT_EQ(sheet.records.size(), 1u);
    const SkinRecord& r = sheet.records[0];
    EXPECT_EQ(r.width, 480);
    EXPECT_EQ(r.height, 400);
    MemoryImageFile image(files, u"gfx/jellyfishBoss.tga", 0);
    auto pixelAt = [&](double x, double y) {
        const int px = r.left + r.width / 2 + static_cast<int>(std::lround(2.0 * x));
        const int py = r.top + r.height / 2 - static_cast<int>(std::lround(2.0 * y));
        return image.pixel(px, py);
    };
    const double inside[][2] = {{-10, 0}, {-80, 0}, {60, 0}, {-10, 60}, {-10, -60}, {-70, 75}, {30, -50}};
    for (const auto& p : inside)
        EXPECT_GE(pixelAt(p[0], p[1]) >> 24, 0xA0u) << "bell at " << p[0] << ", " << p[1];
    const uint32_t lure = pixelAt(98.0, 8.0);
    EXPECT_GE(lure >> 24, 0xF0u);
    EXPECT_GE((lure >> 16) & 0xFF, 0xE0u) << "a yellow glow";
    EXPECT_GE((lure >> 8) & 0xFF, 0xC0u);
    const double outside[][2] = {{115, 90}, {110, -60}, {95, 70}, {-115, 95}};
    for (const auto& p : outside)
        EXPECT_EQ(pixelAt(p[0], p[1]) >> 24, 0u) << "open water at " << p[0] << ", " << p[1];

    SkinSheet arm;
    ASSERT_TRUE(parseSheet(folder + "gfx/jellyfishBoss-tentacle.tga.ini.preload", "arm", arm));
    ASSERT_EQ(arm.records.size(), 1u);
    const SkinRecord& a = arm.records[0];
    MemoryImageFile armImage(files, u"gfx/jellyfishBoss-tentacle.tga", 0);
    const int middle = a.top + a.height / 2;
    int rootHeight = 0, tipHeight = 0;
    for (int y = a.top; y < a.top + a.height; ++y) {
        if ((armImage.pixel(a.left + 8, y) >> 24) >= 0x80) ++rootHeight;
        if ((armImage.pixel(a.left + a.width * 3 / 4, y) >> 24) >= 0x80) ++tipHeight;
    }
    EXPECT_GT(rootHeight, 2 * tipHeight) << "thick at the root, thin towards the tip";
    const uint32_t stinger = armImage.pixel(a.left + a.width - 12, middle);
    EXPECT_GE((stinger >> 16) & 0xFF, 0xE0u);
    EXPECT_LT((stinger >> 8) & 0xFF, 0x80u) << "red";
}

TEST_F(ManifestCirclesTest, TheCrystalAndTheCaveBossAreDrawnOverTheirCircles)
{
    // In the game's units about each frame's origin (two pixels a unit, y up): the crystal's frame k
    // holds a piece over circles 0 to 6 - k and nothing where the broken ones were, its origin at
    // the base; the cave boss covers both its circles around the middle of its frame.
    const std::string folder = contentmanifest::binaryDir() + "/content/KZ5.dat/";
    FileManager files;
    files.rootFolder = W(folder);
    files.bUseWad = false;
    const struct {
        double x, y, r;
    } pieces[7] = {{81, -3, 40},  {146, -13, 38}, {199, -17, 38}, {228, 23, 34},
                   {265, -4, 51}, {319, -5, 31},  {356, -3, 20}};
    SkinSheet crystal;
    ASSERT_TRUE(parseSheet(folder + "gfx/crystal.tga.ini.preload", "crystal", crystal));
    ASSERT_EQ(crystal.records.size(), 7u);
    MemoryImageFile crystalImage(files, u"gfx/crystal.tga", 0);
    for (int k = 0; k < 7; ++k) {
        SCOPED_TRACE(k);
        const SkinRecord& r = crystal.records[static_cast<size_t>(k)];
        EXPECT_EQ(r.width, 800) << "400 units: the thrown crystal's length";
        EXPECT_EQ(r.originAdjustX, 400) << "the origin at the base";
        EXPECT_EQ(r.originAdjustY, 0);
        auto alphaAt = [&](double x, double y) {
            const int px = r.left + static_cast<int>(std::lround(2.0 * x));
            const int py = r.top + r.height / 2 - static_cast<int>(std::lround(2.0 * y));
            return crystalImage.pixel(px, py) >> 24;
        };
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            if (i <= 6 - k) {
                EXPECT_GE(alphaAt(pieces[i].x, pieces[i].y), 0xC0u) << "a piece over the circle";
            } else {
                EXPECT_EQ(alphaAt(pieces[i].x + pieces[i].r * 0.5, pieces[i].y), 0u) << "broken off";
            }
        }
    }
    SkinSheet boss;
    ASSERT_TRUE(parseSheet(folder + "gfx/caveBoss.tga.ini.preload", "bossCave", boss));
    ASSERT_EQ(boss.records.size(), 1u);
    const SkinRecord& b = boss.records[0];
    MemoryImageFile bossImage(files, u"gfx/caveBoss.tga", 0);
    const struct {
        double x, y, r;
    } circles[2] = {{35, 0, 80}, {-65, 40, 50}};
    for (const auto& c : circles) {
        SCOPED_TRACE(c.x);
        for (double a = 0.0; a < 6.28; a += 0.785) {
            const double x = c.x + 0.8 * c.r * std::cos(a), y = c.y + 0.8 * c.r * std::sin(a);
            const int px = b.left + b.width / 2 + static_cast<int>(std::lround(2.0 * x));
            const int py = b.top + b.height / 2 - static_cast<int>(std::lround(2.0 * y));
            EXPECT_GE(bossImage.pixel(px, py) >> 24, 0xF0u) << "body at angle " << a;
        }
    }
}
