// The sheet compiler as the content build runs it: the ".ini.preload" files it writes are the
// sheets the engine makes from the same images on disk, and damaged inputs stop it with a message.
#include "engine/core/files/FileManager.h"
#include "engine/media/images/MemoryImageFile.h"
#include "engine/media/images/SkinSheet.h"
#include "support/TestSupport.h"

#include "../ToolRun.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace
{

struct SheetcTest : ::testing::Test {
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = testsupport::makeTempDir(std::string("sheetc-") + info->name());
        // A fatal failure in SetUp makes gtest skip the test body, so a tool that was not built
        // shows up here and not as a confusing status later.
        ASSERT_TRUE(fs::exists(toolrun::toolPath("sheetc")));
        fs::create_directories(dir + "/root/gfx");
    }
    // Names are relative to the root folder, the same form in which the tool is given its sheets.
    void write(const std::string& name, const std::string& bytes)
    {
        testsupport::writeBytes(dir + "/root/" + name, bytes);
    }
    std::string dir;
};

} // namespace

TEST_F(SheetcTest, WritesThePreloadFormOfEverySheet)
{
    MemoryImageFile(30, 10).saveImageTGA(W(dir + "/root/gfx/a.tga"));
    write("gfx/a.tga.ini", "[Skin 0]\nleft=0\ntop=0\nwidth=15\nheight=10\norigin_adjust_x=2\n"
                           "[Skin 1]\nleft=15\ntop=0\nwidth=15\nheight=10\n");
    MemoryImageFile(6, 4).saveImageBMP(W(dir + "/root/gfx/b.bmp"));
    // One sheet comes from the list and the other from the command line, so a single run covers
    // both ways of naming them.
    write("list", "gfx/b.bmp\n");
    toolrun::Result r =
        toolrun::run(dir, "sheetc", {"--root", dir + "/root", "--list", dir + "/root/list", "gfx/a.tga"});
    ASSERT_EQ(r.status, 0) << r.err;

    const std::string a = testsupport::readBytes(dir + "/root/gfx/a.tga.ini.preload");
    // Little-endian 32-bit numbers. After the first come width 30, height 10, the alpha flag and
    // the skin count 2, then six numbers for each skin, starting with left, top, width, height and
    // origin_adjust_x. That makes 5 + 2 * 6 = 17 numbers, or 68 bytes, and the length is explicit
    // because the literal is full of zeros.
    const std::string expectedA("\x01\0\0\0\x1e\0\0\0\x0a\0\0\0\x01\0\0\0\x02\0\0\0"
                                "\0\0\0\0\0\0\0\0\x0f\0\0\0\x0a\0\0\0\x02\0\0\0\0\0\0\0"
                                "\x0f\0\0\0\0\0\0\0\x0f\0\0\0\x0a\0\0\0\0\0\0\0\0\0\0\0",
                                68);
    EXPECT_EQ(a, expectedA);
    // A BMP has no alpha and, without an INI file, one skin of the whole image.
    FileManager files;
    files.rootFolder = W(dir + "/root/");
    files.bUseWad = false;
    const MemoryBlock b = SkinSheet::readFromDisk(files, u"gfx/b.bmp").serialize();
    EXPECT_EQ(testsupport::readBytes(dir + "/root/gfx/b.bmp.ini.preload"),
              std::string(reinterpret_cast<const char*>(b.data), size_t(b.size)));
    // Offset 12 is the fourth number, the alpha flag, which is 1 in the TGA's bytes above.
    EXPECT_EQ(b.data[12], 0);
}

TEST_F(SheetcTest, DamagedInputsStopItWithAMessage)
{
    // An 18-byte TGA header with image type 10, run-length encoded true colour, for 2x2 pixels of
    // 32 bits, followed by 16 filler bytes.
    write("gfx/rle.tga", std::string("\0\0\x0a\0\0\0\0\0\0\0\0\0\x02\0\x02\0\x20\x08", 18) + std::string(16, 'x'));
    MemoryImageFile(8, 8).saveImageTGA(W(dir + "/root/gfx/wide.tga"));
    // The skin is 9 wide in an image of 8, too large by a single column.
    write("gfx/wide.tga.ini", "[Skin 0]\nleft=0\ntop=0\nwidth=9\nheight=8\n");
    struct Row {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Row rows[] = {
        {{"--root", dir + "/root", "gfx/rle.tga"}, 1, "TGA is compressed."},
        {{"--root", dir + "/root", "gfx/wide.tga"}, 1, "does not lie inside its 8x8 image"},
        {{"--root", dir + "/root", "gfx/missing.tga"}, 1, "missing.tga"},
        {{"--root", dir + "/root", "--list", dir + "/nothing"}, 1, "cannot read the list"},
        {{"--root"}, 2, "usage"},
        {{}, 2, "usage"},
    };
    for (const Row& row : rows) {
        toolrun::Result r = toolrun::run(dir, "sheetc", row.args);
        EXPECT_EQ(r.status, row.status) << row.message;
        EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    }
    // The rejected sheet must leave no output behind that a later step could pick up.
    EXPECT_FALSE(fs::exists(dir + "/root/gfx/wide.tga.ini.preload"));
}
