// Skin sheets: the bytes of the binary form, the refusal of damaged ones, and sheets read from an
// image's header and its INI file on disk.
#include "engine/media/images/SkinSheet.h"

#include "engine/core/files/FileManager.h"
#include "engine/media/images/MemoryImageFile.h"
#include "support/TestSupport.h"

#include <fstream>

namespace
{

// Copies the block, so the result stays valid after the temporary returned by serialize() is gone.
std::vector<uint8_t> bytesOf(const MemoryBlock& block)
{
    return std::vector<uint8_t>(block.data, block.data + block.size);
}

struct SkinSheetTest : ::testing::Test {
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The folder is named after the running test. The closing slash is needed because the
        // tests append file names to it directly.
        folder = testsupport::makeTempDir(std::string("sheet-") + info->name()) + "/";
        files.rootFolder = W(folder);
        files.bUseWad = false;
    }
    std::string folder;
    FileManager files;
};

} // namespace

TEST_F(SkinSheetTest, BinaryFormHasItsFixedLayout)
{
    SkinSheet sheet;
    sheet.imageWidth = 0x140;
    sheet.imageHeight = 0x20;
    sheet.bHasAlpha = true;
    sheet.records = {{0x10, 0x08, 0x0F, 0x0A, 2, -3}};
    // Twenty header bytes, five little-endian 32-bit slots with the alpha flag and its padding
    // filling one, then 24 bytes per record. The adjustments are signed: −3 is stored as FD FF FF
    // FF.
    const std::vector<uint8_t> expected = {
        0x01, 0x00, 0x00, 0x00, 0x40, 0x01, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, // 1, width, height
        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,                         // alpha, padding, count
        0x10, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00, // left, top, width
        0x0A, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0xFD, 0xFF, 0xFF, 0xFF, // height, adjust x, y
    };
    EXPECT_EQ(bytesOf(sheet.serialize()), expected);

    SkinSheet back;
    UString error;
    ASSERT_TRUE(back.parse(expected.data(), expected.size(), u"x.preload", error)) << N(error);
    EXPECT_EQ(back.imageWidth, 0x140);
    EXPECT_TRUE(back.bHasAlpha);
    EXPECT_EQ(back.records, sheet.records);
}

TEST_F(SkinSheetTest, DamagedBinaryFormsAreRefused)
{
    SkinSheet good = SkinSheet::wholeImage(64, 32, false);
    const std::vector<uint8_t> base = bytesOf(good.serialize());
    // The patch overwrites bytes in place and cannot lengthen the copy, so offset plus patch must
    // stay within the 44 bytes of one header and one record. Offset 4 is the image width, 16 the
    // count, and 20, 28 and 32 are the record's left, width and height.
    auto with = [&](size_t at, std::vector<uint8_t> patch) {
        std::vector<uint8_t> b = base;
        std::copy(patch.begin(), patch.end(), b.begin() + long(at));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // One byte less than 44 leaves 23 after the header, too few for a record, hence 0 held. The
    // count 0x40000000 times 24 would wrap to 0 in 32 bits, and a left of 0x7FFFFFFF plus 64 would
    // wrap negative, so neither may slip through by overflow. In "0x32" the x separates width 0
    // from height 32.
    const Case cases[] = {
        {"short header", std::vector<uint8_t>(base.begin(), base.begin() + 19), "is truncated (19 bytes)"},
        {"short record", std::vector<uint8_t>(base.begin(), base.end() - 1), "holds 0 records but claims 1"},
        {"negative count", with(16, {0xFF, 0xFF, 0xFF, 0xFF}), "holds 1 records but claims -1"},
        {"huge count", with(16, {0x00, 0x00, 0x00, 0x40}), "claims 1073741824"},
        {"no width", with(4, {0x00, 0x00, 0x00, 0x00}), "unusable image size (0x32)"},
        {"huge image", with(4, {0x00, 0x00, 0x01, 0x00}), "unusable image size (65536x32)"},
        {"record past the edge", with(28, {0x41, 0x00, 0x00, 0x00}), "Skin 0 of s (0,0 65x32)"},
        {"negative left", with(20, {0xFF, 0xFF, 0xFF, 0xFF}), "does not lie inside"},
        {"empty record", with(32, {0x00, 0x00, 0x00, 0x00}), "does not lie inside"},
        {"overflowing record", with(20, {0xFF, 0xFF, 0xFF, 0x7F}), "does not lie inside"},
    };
    for (const Case& c : cases) {
        SkinSheet sheet;
        UString error;
        EXPECT_FALSE(sheet.parse(c.bytes.data(), c.bytes.size(), u"s", error)) << c.what;
        EXPECT_NE(N(error).find(c.message), std::string::npos) << c.what << ": " << N(error);
    }
}

TEST_F(SkinSheetTest, ReadFromDiskTakesTheHeaderAndTheIniFile)
{
    MemoryImageFile(40, 20).saveImageTGA(W(folder + "a.tga"));
    SkinSheet plain = SkinSheet::readFromDisk(files, u"a.tga");
    EXPECT_EQ(plain.imageWidth, 40);
    EXPECT_TRUE(plain.bHasAlpha);
    EXPECT_EQ(plain.records, (std::vector<SkinRecord>{{0, 0, 40, 20, 0, 0}}));

    // The sections stand in reverse, yet the records must come back in order of skin number. A
    // missing adjustment key reads as 0.
    std::ofstream(folder + "a.tga.ini")
        << "[Skin 1]\r\nleft=20\r\ntop=0\r\nwidth=20\r\nheight=20\r\n"
           "[Skin 0]\r\nleft=0\r\ntop=0\r\nwidth=20\r\nheight=20\r\norigin_adjust_y=4\r\n";
    // Reading from disk must leave this flag as it found it, which the check after the call
    // confirms.
    files.bForceDisk = false;
    SkinSheet sheet = SkinSheet::readFromDisk(files, u"a.tga");
    EXPECT_EQ(sheet.records, (std::vector<SkinRecord>{{0, 0, 20, 20, 0, 4}, {20, 0, 20, 20, 0, 0}}));
    EXPECT_FALSE(files.bForceDisk);

    MemoryImageFile(8, 8).saveImageBMP(W(folder + "b.bmp"));
    std::ofstream(folder + "b.bmp.ini") << "[Skin 0]\nleft=0\ntop=0\nwidth=9\nheight=8\n";
    EXPECT_FATAL(SkinSheet::readFromDisk(files, u"b.bmp"), "Skin 0 of b.bmp.ini (0,0 9x8) does not lie inside");
}
