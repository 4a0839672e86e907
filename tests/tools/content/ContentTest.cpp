// The content build's image step as the build runs it: the same bytes on every run, images that
// are drawn (shapes, gradients, transparency) with the skin sheets the engine and the stock effects
// expect, and the data archive beside the program holding them with their compiled sheets.
#include "engine/core/files/FileManager.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/images/SkinSheet.h"
#include "support/TestSupport.h"

#include "../ToolRun.h"

#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace
{

struct Expected {
    const char* name;
    int width, height;
    size_t skins; // records of the compiled sheet
};

// The images the start-up and the stock effects load, with their sheets.
const Expected kImages[] = {
    {"gfx/gui/game/progressbar.tga", 512, 112, 2},
    {"gfx/gui/game/mousepointer.tga", 192, 48, 4},
    {"gfx/flarebig.tga", 128, 128, 1},
    {"gfx/flareSmall.tga", 96, 32, 3},
    {"gfx/spark.tga", 64, 32, 2},
    {"gfx/particle-glint.tga", 32, 32, 1},
    {"gfx/explosion5b.tga", 256, 128, 8},
};

struct ContentTest : ::testing::Test {
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = testsupport::makeTempDir(std::string("content-") + info->name());
        for (const char* tool : {"kz5content", "sheetc", "wadtool"})
            ASSERT_TRUE(fs::exists(toolrun::toolPath(tool))) << tool;
    }

    // The build's three steps into a folder of this test.
    void build(const std::string& name) { toolrun::buildContent(dir, "kz5content", dir + "/" + name); }

    std::string dir;
};

} // namespace

TEST_F(ContentTest, SameBytesOnEveryRun)
{
    build("first");
    build("second");
    const auto first = toolrun::filesUnder(dir + "/first");
    const auto second = toolrun::filesUnder(dir + "/second");
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        ASSERT_TRUE(second.count(name)) << name;
        EXPECT_TRUE(second.at(name) == bytes) << name << " differs between two runs";
    }
    // Other images may join the list; these must be on it.
    const std::string& list = first.at("list");
    for (const Expected& e : kImages)
        EXPECT_NE(list.find(std::string(e.name) + "\n"), std::string::npos) << e.name;
}

TEST_F(ContentTest, ImagesAreDrawnWithTheSheetsTheEngineExpects)
{
    build("out");
    FileManager files;
    files.rootFolder = W(dir + "/out/data/");
    files.bUseWad = false;
    for (const Expected& e : kImages) {
        SCOPED_TRACE(e.name);
        MemoryImageFile image(files, W(e.name), 0);
        ASSERT_EQ(image.width, e.width);
        ASSERT_EQ(image.height, e.height);
        EXPECT_TRUE(image.bHasAlpha);
        const std::string preload = testsupport::readBytes(dir + "/out/data/" + e.name + ".ini.preload");
        SkinSheet sheet;
        UString error;
        ASSERT_TRUE(sheet.parse(reinterpret_cast<const uint8_t*>(preload.data()), preload.size(), W(e.name), error))
            << N(error);
        ASSERT_EQ(sheet.records.size(), e.skins);
        EXPECT_EQ(sheet.imageWidth, e.width);
        // Every skin is drawn: shaded (many colours), with transparent surroundings and a visible
        // part (the explosion's last frames are thin smoke), not a flat fill.
        for (const SkinRecord& r : sheet.records) {
            std::set<uint32_t> colours;
            int transparent = 0, visible = 0;
            for (int y = r.top; y < r.top + r.height; ++y) {
                for (int x = r.left; x < r.left + r.width; ++x) {
                    const uint32_t p = image.pixel(x, y);
                    colours.insert(p);
                    transparent += (p >> 24) == 0;
                    visible += (p >> 24) >= 0x20;
                }
            }
            EXPECT_GE(colours.size(), 40u) << "skin at " << r.left << "," << r.top;
            EXPECT_GT(transparent, 0) << "skin at " << r.left << "," << r.top;
            EXPECT_GT(visible, 0) << "skin at " << r.left << "," << r.top;
        }
    }
    // The pointer's tip (pixel 7, 7 of each 48 × 48 frame) is moved onto the position.
    const std::string pointer = testsupport::readBytes(dir + "/out/data/gfx/gui/game/mousepointer.tga.ini.preload");
    EXPECT_EQ(pointer.substr(36, 8), std::string("\x11\0\0\0\x11\0\0\0", 8));
}

TEST_F(ContentTest, ArchiveBesideTheProgramHoldsTheImagesAndTheirSheets)
{
    build("out");
    std::map<std::string, std::string> contents;
    ASSERT_NO_FATAL_FAILURE(toolrun::unpackArchive(toolrun::toolPath("KZ5.dat.hq2x"), contents));
    for (const Expected& e : kImages) {
        for (const std::string& name : {std::string(e.name), std::string(e.name) + ".ini.preload"}) {
            ASSERT_TRUE(contents.count(name)) << name;
            EXPECT_TRUE(contents.at(name) == testsupport::readBytes(dir + "/out/data/" + name)) << name;
        }
    }
}
