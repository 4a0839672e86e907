// The content the build made from the manifest: every texture's compiled sheet has the size and
// frames the manifest gives and the game logic needs, every frame is drawn and the creatures' body
// frames tell apart, the four archives and the music hold every file the game loads (read by the
// build's own checker and by the engine's file manager), the check names a file that is missing,
// and the drawing step refuses a wrong manifest, naming its line.
#include "engine/core/files/FileManager.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/images/SkinSheet.h"
#include "support/TestSupport.h"

#include "../ToolRun.h"
#include "ContentManifest.h"
#include "ManifestFixture.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using manifesttest::ManifestTest;
using manifesttest::parseSheet;
using manifesttest::stagingFor;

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
