// Disk and memory streams, memory blocks and text decoding.
#include "engine/core/files/FileStream.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace
{
using testsupport::readBytes;
} // namespace

// Exercises DiskFile, WadMemoryStream and MemoryBlock directly, without a FileManager. Both
// streams keep a position that seek sets and read advances; read returns the number of bytes
// delivered, which is less than asked for near the end and 0 at it. A DiskFile that could not be
// opened shows this in bOpen and returns -1 from read, so an error stays distinct from the end.
TEST(FileStreamTest, DiskFileReadsMeasuresAndSeeks)
{
    std::string dir = testsupport::makeTempDir("diskfile");
    std::ofstream(dir + "/ten.bin", std::ios::binary) << "0123456789";
    DiskFile file(W(dir + "/ten.bin"), DiskFile::READ);
    ASSERT_TRUE(file.bOpen);
    EXPECT_EQ(file.size, 10);
    char buffer[16] = {};
    EXPECT_EQ(file.read(buffer, 16), 10);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(file.read(buffer, 16), 0);
    file.seek(7);
    EXPECT_EQ(file.read(buffer, 16), 3);
    EXPECT_EQ(buffer[0], '7');
    EXPECT_EQ(file.getMemory(), nullptr);
}

TEST(FileStreamTest, MissingOrUnreadableFileReadsMinusOne)
{
    std::string dir = testsupport::makeTempDir("diskfile-missing");
    // The second path is the folder itself, which Linux lets fopen open for reading, so a
    // successful open alone does not prove a readable file.
    for (const std::string& path : {dir + "/none.bin", dir}) {
        DiskFile file(W(path), DiskFile::READ);
        EXPECT_FALSE(file.bOpen) << path;
        char c;
        EXPECT_EQ(file.read(&c, 1), -1);
        file.seek(3);
        EXPECT_FALSE(file.writeLine(u"x"));
    }
    DiskFile intoMissingFolder(W(dir + "/no/such/folder.txt"), DiskFile::WRITE);
    EXPECT_FALSE(intoMissingFolder.bOpen);
}

TEST(FileStreamTest, DiskFileWritesUtf8LinesWithCrLf)
{
    std::string dir = testsupport::makeTempDir("diskfile-write");
    std::string path = dir + "/out.txt";
    std::ofstream(path) << "old contents that must go";
    {
        // The inner scope closes the file, so that everything written has reached it before it is
        // read back.
        DiskFile file(W(path), DiskFile::WRITE);
        ASSERT_TRUE(file.bOpen);
        EXPECT_EQ(file.size, 0);
        EXPECT_TRUE(file.writeLine(u"a\u20AC"));
        EXPECT_TRUE(file.write("z", 1));
    }
    EXPECT_EQ(readBytes(path), "a\xE2\x82\xAC\r\nz");
}

TEST(FileStreamTest, WadMemoryStreamReadsWhatIsLeft)
{
    auto bytes = std::make_unique<uint8_t[]>(10);
    for (int i = 0; i < 10; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    WadMemoryStream stream(std::move(bytes), 10);
    uint8_t out[8] = {};
    // Two of the ten bytes are left from here, so a request for five gets two.
    stream.seek(8);
    EXPECT_EQ(stream.read(out, 5), 2);
    EXPECT_EQ(out[0], 8);
    EXPECT_EQ(out[1], 9);
    EXPECT_EQ(stream.read(out, 5), 0);
    // A position before the start yields nothing, and a later valid seek makes the stream usable
    // again.
    stream.seek(-4);
    EXPECT_EQ(stream.read(out, 5), 0);
    stream.seek(0);
    EXPECT_EQ(stream.read(out, 4), 4);
    EXPECT_EQ(stream.position, 4);
    EXPECT_EQ(stream.getMemory(), nullptr);
}

TEST(FileStreamTest, MemoryBlockDecodesBomUtf8AndUtf16)
{
    // Rows with zero bytes give their length, since a plain literal would end at the first zero.
    // Decoding stops at a zero character and drops an odd last byte. The pair D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    struct Row {
        std::string bytes;
        UString text;
    } rows[] = {
        {std::string("\xFF\xFE\x41\x00\x42\x00", 6), u"AB"},
        {"\xEF\xBB\xBF\x41\x42", u"AB"},
        {"\x41\x42", u"AB"},
        {std::string("\xFF\xFE\x41\x00\x00\x00\x42\x00", 8), u"A"},
        {std::string("\xFF\xFE\x41\x00\x42", 5), u"A"},
        {"", u""},
        // A pair is one character; half of one reads as U+FFFD.
        {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), u"\U0001F600"},
        {std::string("\xFF\xFE\x00\xD8\x41\x00\x00\xDE\x3D\xD8", 10), u"\uFFFDA\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    };
    for (const Row& row : rows) {
        MemoryBlock block(row.bytes.data(), static_cast<int32_t>(row.bytes.size()));
        EXPECT_EQ(block.decodeText(), row.text) << row.bytes.size();
    }
}

TEST(FileStreamTest, MemoryBlockAppendsAndMoves)
{
    MemoryBlock block;
    EXPECT_EQ(block.data, nullptr);
    for (int i = 0; i < 1000; ++i) {
        // The cast keeps the low 8 bits, so index 999 holds 999 - 768 = 231.
        uint8_t b = static_cast<uint8_t>(i);
        block.append(&b, 1);
    }
    ASSERT_EQ(block.size, 1000);
    EXPECT_EQ(block.data[999], static_cast<uint8_t>(999));
    MemoryBlock moved(std::move(block));
    EXPECT_EQ(moved.size, 1000);
    // The source must be left empty, or two blocks would hold the same pointer.
    EXPECT_EQ(block.size, 0);
    EXPECT_EQ(block.data, nullptr);
}
