// The content the build made from the manifest: every texture's compiled sheet has the size and
// frames the manifest gives and the game logic needs, every frame is drawn, the star map's galaxy
// fades into black before its edges, the obstacles are drawn at the size of their circles with a
// frame per damage stage, the ship's frames bank from side to side, level in the middle, the ship's
// paint and engine flames are drawn as the game lays them over the ship, the jellyfish boss's bell lies over
// its circles, the four archives and the music hold every file the game loads (read by the build's
// own checker), and the check names a file that is missing.
#include "engine/core/files/FileManager.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/images/SkinSheet.h"
#include "support/TestSupport.h"

#include "../ToolRun.h"
#include "ContentManifest.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace
{

std::string stagingFor(const contentmanifest::Line& line)
{
    const std::string archive = line.key("archive", "data");
    return contentmanifest::binaryDir() + "/content/KZ5.dat" + (archive == "data" ? "" : "." + archive) + "/";
}

bool parseSheet(const std::string& path, const std::string& file, SkinSheet& sheet)
{
    const std::string bytes = testsupport::readBytes(path);
    UString error;
    return sheet.parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), W(file), error);
}

struct ManifestTest : ::testing::Test {
    void SetUp() override
    {
        lines = contentmanifest::read();
        ASSERT_GT(lines.size(), 400u) << contentmanifest::sourcePath();
        if (!fs::exists(contentmanifest::binaryDir() + "/content/check.stamp"))
            GTEST_SKIP() << "the build made no content";
    }
    std::vector<contentmanifest::Line> lines;
};

} // namespace

TEST_F(ManifestTest, CompiledSheetsHaveTheManifestsSizesAndFrames)
{
    int checked = 0;
    for (const auto& line : lines) {
        if (line.kind != "texture" || line.key("family") == "engine" || line.key("family") == "font") continue;
        SCOPED_TRACE(line.name);
        SkinSheet sheet;
        ASSERT_TRUE(parseSheet(stagingFor(line) + line.file + ".ini.preload", line.file, sheet));
        int w = 0, h = 0;
        ASSERT_EQ(std::sscanf(line.key("size").c_str(), "%dx%d", &w, &h), 2);
        EXPECT_EQ(sheet.imageWidth, w);
        EXPECT_EQ(sheet.imageHeight, h);
        size_t frames = 1;
        if (!line.key("count").empty()) frames = size_t(std::atoi(line.key("count").c_str()));
        const std::string skins = line.key("skins");
        if (!skins.empty()) frames = size_t(std::count(skins.begin(), skins.end(), ';') + 1);
        EXPECT_EQ(sheet.records.size(), frames);
        ++checked;
    }
    EXPECT_GT(checked, 180);
}

TEST_F(ManifestTest, SheetsHoldTheFramesTheGameUses)
{
    // Frame counts that the game's logic depends on: stages, animations and indices it reaches.
    struct Need {
        const char* file;
        size_t atLeast, exactly; // exactly 0: any count from atLeast
    };
    const Need needs[] = {
        {"gfx/crystal.tga", 7, 7},
        {"gfx/medals.tga", 15, 0},
        {"gfx/system/languageflags.tga", 26, 0},
        {"gfx/gui/game/hud.tga", 5, 5},
        {"gfx/food.tga", 10, 0},
        {"gfx/gui/game/hud-heat.tga", 5, 0},
        {"gfx/gui/game/panel.tga", 3, 0},
        {"gfx/gui/game/button.tga", 2, 0},
        {"gfx/gui/game/editbox.tga", 2, 0},
        {"gfx/astronaut5.tga", 9, 0},
        {"gfx/ufo-pilot.tga", 7, 0},
        {"gfx/crab5-body.tga", 9, 0},
        {"gfx/bulletMachineGun.tga", 6, 0},
        {"gfx/electroBeam1.tga", 4, 0},
        {"gfx/chaingun-base.tga", 3, 0},
        {"gfx/barrier5.tga", 5, 0},
        {"gfx/plant.tga", 6, 0},
        {"gfx/sparkB5.tga", 4, 0},
        {"gfx/flareSmall.tga", 3, 0},
        {"gfx/flare-my.tga", 3, 0},
        {"gfx/specialforces-limbs.tga", 5, 0},
        {"gfx/energypull5.tga", 2, 0},
        {"gfx/gui/game/hud-touchscreen.tga", 5, 0},
        {"gfx/system/editor_icons.tga", 27, 0},
        {"gfx/gui/game/satelliteDock.tga", 2, 0},
        {"gfx/circleblur.tga", 2, 0},
        {"gfx/egg.tga", 2, 0},
        {"gfx/gui/game/percentageBar.tga", 2, 0},
        {"gfx/gui/game/hud-destruction.tga", 2, 0},
        {"gfx/spawner.tga", 2, 2},
        {"gfx/system/editor_symbols.tga", 2, 0},
    };
    for (const Need& need : needs) {
        SCOPED_TRACE(need.file);
        SkinSheet sheet;
        const std::string folder = std::string(need.file) == "gfx/system/languageflags.tga"
                                       ? "/content/KZ5.dat.language/"
                                       : "/content/KZ5.dat/";
        ASSERT_TRUE(parseSheet(contentmanifest::binaryDir() + folder + need.file + ".ini.preload", need.file, sheet));
        EXPECT_GE(sheet.records.size(), need.atLeast);
        if (need.exactly) {
            EXPECT_EQ(sheet.records.size(), need.exactly);
        }
    }
    // The egg frames come in pairs, a flag and its overlay too.
    SkinSheet eggs;
    ASSERT_TRUE(parseSheet(contentmanifest::binaryDir() + "/content/KZ5.dat/gfx/egg.tga.ini.preload", "egg", eggs));
    EXPECT_EQ(eggs.records.size() % 2, 0u);
}

TEST_F(ManifestTest, EveryFrameIsDrawn)
{
    // Each frame of a generated texture holds a picture: several colours and some visible pixels.
    for (const auto& line : lines) {
        if (line.kind != "texture" || line.key("family") == "font") continue;
        SCOPED_TRACE(line.name);
        FileManager files;
        files.rootFolder = W(stagingFor(line));
        files.bUseWad = false;
        MemoryImageFile image(files, W(line.file), 0);
        SkinSheet sheet;
        ASSERT_TRUE(parseSheet(stagingFor(line) + line.file + ".ini.preload", line.file, sheet));
        for (size_t i = 0; i < sheet.records.size(); ++i) {
            const SkinRecord& r = sheet.records[i];
            std::set<uint32_t> colours;
            int visible = 0;
            for (int y = r.top; y < r.top + r.height; ++y)
                for (int x = r.left; x < r.left + r.width; ++x) {
                    const uint32_t p = image.pixel(x, y);
                    if ((p >> 24) >= 0x20) {
                        ++visible;
                        colours.insert(p);
                    }
                }
            EXPECT_GE(colours.size(), 4u) << "frame " << i;
            EXPECT_GE(visible, r.width * r.height / 200) << "frame " << i;
        }
    }
}

TEST_F(ManifestTest, TheSpawnersHatchLiesAtTheOriginOfItsFirstFrame)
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

TEST_F(ManifestTest, AnotherArchiveReaderFindsEveryFileTheGameLoads)
{
    const std::string dir = testsupport::makeTempDir("manifest-check");
    const std::string checker = std::string(std::getenv("KZ5_TEST_SOURCE_DIR")) + "/tools/content/check_content.py";
    const std::string bin = contentmanifest::binaryDir() + "/bin";
    auto run = [&](const std::string& manifest) {
        const std::string command = "python3 " + checker + " " + manifest + " " + bin + " 2>" + dir + "/err";
        return std::system(command.c_str());
    };
    EXPECT_EQ(run(contentmanifest::sourcePath()), 0) << testsupport::readBytes(dir + "/err");

    // A manifest naming one file more: the check fails and names it.
    std::ofstream(dir + "/more.txt") << testsupport::readBytes(contentmanifest::sourcePath())
                                     << "sound extra sfx/notThere.ogg kind=pop length=0.1 seed=1\n"
                                     << "music extraMusic sfx/music/notThere.ogg mood=win tempo=120 bars=1\n";
    EXPECT_NE(run(dir + "/more.txt"), 0);
    const std::string err = testsupport::readBytes(dir + "/err");
    EXPECT_NE(err.find("sfx/notThere.ogg"), std::string::npos) << err;
    EXPECT_NE(err.find("sfx/music/notThere.ogg"), std::string::npos) << err;

    // The level archive exists even while it holds nothing, and each archive holds only its own.
    std::map<std::string, std::string> language, codePage;
    ASSERT_NO_FATAL_FAILURE(toolrun::unpackArchive(bin + "/KZ5.dat.language.hq2x", language));
    ASSERT_NO_FATAL_FAILURE(toolrun::unpackArchive(bin + "/KZ5.dat.1252.hq2x", codePage));
    EXPECT_TRUE(language.count("gfx/system/languageflags.tga.ini.preload"));
    // The code page's table: 256 symbols, 0x80 the euro sign.
    const std::string& table = codePage["gfx/font/1252/1252.codepointLUT.bin"];
    ASSERT_EQ(table.size(), 8u + 4 * 256);
    EXPECT_EQ(table.substr(4, 4), std::string("\x00\x01\x00\x00", 4));
    EXPECT_EQ(table.substr(8 + 4 * 0x80, 4), std::string("\xAC\x20\x00\x00", 4));
    for (const auto& [name, bytes] : codePage)
        EXPECT_EQ(name.rfind("gfx/font/1252/", 0), 0u) << name;
    EXPECT_TRUE(fs::exists(bin + "/KZ5.dat.levels.hq2x"));
}

TEST_F(ManifestTest, MenuFramesStretchBetweenTheirInsets)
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

TEST_F(ManifestTest, RepeatingTexturesTileWithoutSeams)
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

TEST_F(ManifestTest, ShipFramesBankFromSideToSideAndAreLevelInTheMiddle)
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

TEST_F(ManifestTest, ShipPaintLiesOnTheHullInsideItsOutlineAndOffTheCanopy)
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

TEST_F(ManifestTest, EngineFlamesAreSoftWithTheirCoreAtTheNozzle)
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

TEST_F(ManifestTest, DrawingStepRefusesAWrongManifestNamingTheLine)
{
    const std::string dir = testsupport::makeTempDir("manifest-wrong");
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"texture a gfx/a.tga size=32x32 family=nothing", "line 2 (a): no drawer for family 'nothing'"},
        {"texture a gfx/a.tga family=glow", "line 2 (a): needs size=WxH"},
        {"texture a gfx/a.tga size=64x32 cells=32x32 count=3 family=glow", "line 2 (a): the frames do not fit"},
        {"texture a gfx/a.tga size=64x32 skins=0,0,80,32 family=glow", "line 2 (a): bad skin '0,0,80,32'"},
        {"texture a gfx/a.tga size=32x32 origins=1:2,2 family=glow", "line 2 (a): bad origin '1:2,2'"},
        {"texture a gfx/a.tga", "line 2 (a): no drawer for family ''"},
        {"texture a", "needs a kind, a name and a file"},
        {"texture a gfx/a.tga size", "'size' is not key=value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::ofstream(dir + "/m.txt") << "# a comment\n" << c.line << "\n";
        toolrun::Result r = toolrun::run(
            dir, "kz5content", {"--out", dir + "/out", "--list", dir + "/list", "--manifest", dir + "/m.txt"});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // A good line draws, and the parts share the images without a gap or an overlap.
    std::ofstream(dir + "/m.txt") << "texture a gfx/a.tga size=32x32 family=glow\n"
                                  << "texture b gfx/b.tga size=32x32 family=ring\n"
                                  << "texture c gfx/c.tga size=32x32 family=orb archive=language\n";
    std::string lists;
    for (const char* part : {"0/2", "1/2", "language"}) {
        toolrun::Result r = toolrun::run(
            dir, "kz5content",
            {"--out", dir + "/out", "--list", dir + "/list", "--manifest", dir + "/m.txt", "--part", part});
        ASSERT_EQ(r.status, 0) << r.err;
        lists += testsupport::readBytes(dir + "/list");
    }
    EXPECT_EQ(lists, "gfx/a.tga\ngfx/b.tga\ngfx/c.tga\n");
    EXPECT_EQ(toolrun::run(dir, "kz5content", {"--out", dir, "--list", dir + "/l", "--part", "2/2"}).status, 2);
}

TEST_F(ManifestTest, TheEnginesFileManagerFindsEveryFileWhereTheGameLoadsIt)
{
    // Through the engine's own lookups from the program folder: archive entries of the four
    // archives, and the music and the documentation on disk.
    FileManager files;
    files.rootFolder = W(contentmanifest::binaryDir() + "/bin/");
    files.bUseWad = true;
    for (const char16_t* archive : {u"KZ5.dat", u"KZ5.dat.language", u"KZ5.dat.levels", u"KZ5.dat.1252"})
        files.useWad(archive);
    int found = 0;
    for (const auto& line : lines) {
        if (line.kind == "group") continue;
        SCOPED_TRACE(line.name);
        if (line.kind == "music" || line.kind == "document") {
            EXPECT_TRUE(files.fileExistsDisk(W(line.file)));
        } else {
            EXPECT_TRUE(files.fileExistsWad(W(line.file)));
            if (line.kind == "texture") {
                EXPECT_TRUE(files.fileExistsWad(W(line.file + ".ini.preload")));
            }
        }
        ++found;
    }
    // Textures, the code-point table and the campaign's level, sounds, music, the page.
    EXPECT_EQ(found, 204 + 7 + 1 + 1 + 187 + 14 + 1);
}

TEST_F(ManifestTest, CreatureBodiesComeInSixtyFourFramesAPlayerTellsApart)
{
    // Waves ask any of 64 body frames; each must look different from every other (a twentieth of
    // its pixels, over black, clearly of another colour) and every frame is one cell of the same
    // size, centred on the body.
    for (const char* file : {"gfx/quoblin-body-zigzag.tga", "gfx/quoblin-body-underwear.tga",
                             "gfx/quoblin-body-pilot.tga", "gfx/quoblin-body-metal.tga"}) {
        SCOPED_TRACE(file);
        const std::string folder = contentmanifest::binaryDir() + "/content/KZ5.dat/";
        SkinSheet sheet;
        ASSERT_TRUE(parseSheet(folder + file + ".ini.preload", file, sheet));
        ASSERT_EQ(sheet.records.size(), 64u);
        FileManager files;
        files.rootFolder = W(folder);
        files.bUseWad = false;
        MemoryImageFile image(files, W(file), 0);
        std::vector<std::vector<int>> pictures; // r, g, b of each pixel
        for (const SkinRecord& r : sheet.records) {
            EXPECT_EQ(r.width, sheet.records[0].width);
            EXPECT_EQ(r.height, sheet.records[0].height);
            EXPECT_EQ(r.originAdjustX, 0);
            EXPECT_EQ(r.originAdjustY, 0);
            std::vector<int> picture;
            for (int y = r.top; y < r.top + r.height; ++y)
                for (int x = r.left; x < r.left + r.width; ++x) {
                    const uint32_t p = image.pixel(x, y);
                    const int alpha = static_cast<int>(p >> 24);
                    for (int c = 0; c < 3; ++c)
                        picture.push_back(static_cast<int>((p >> (16 - 8 * c)) & 0xFF) * alpha / 255);
                }
            pictures.push_back(picture);
        }
        for (size_t i = 0; i < pictures.size(); ++i)
            for (size_t j = i + 1; j < pictures.size(); ++j) {
                size_t differing = 0;
                for (size_t k = 0; k < pictures[i].size(); k += 3) {
                    int most = 0;
                    for (size_t c = 0; c < 3; ++c)
                        most = std::max(most, std::abs(pictures[i][k + c] - pictures[j][k + c]));
                    if (most > 40) ++differing;
                }
                EXPECT_GE(differing * 20, pictures[i].size() / 3) << "frames " << i << " and " << j << " look alike";
            }
    }
}

TEST_F(ManifestTest, ObstaclesAreDrawnAtTheSizeOfTheirCirclesAndShowEveryStage)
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

TEST_F(ManifestTest, TheMothershipsHullEdgeIsItsCircleWithTheTubesBelowIt)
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

TEST_F(ManifestTest, TheGalaxyFadesIntoBlackBeforeItsEdges)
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

TEST_F(ManifestTest, TheJellyfishBossesBellCoversItsCircleWithTheLureOverItsWeakSpot)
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

TEST_F(ManifestTest, TheCrystalAndTheCaveBossAreDrawnOverTheirCircles)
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
