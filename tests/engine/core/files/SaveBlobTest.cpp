// Blob bytes, and the rules under which a blob loads: same file name, same version, exact
// size, every byte from the digest on unchanged. A refused blob leaves the caller's data alone.
#include "engine/core/files/SaveBlob.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/text/Md5.h"
#include "support/TestSupport.h"

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{

using testsupport::readByteVector;
using testsupport::writeBytes;

// Saves a small record through FileManager, then changes the file, its name or the caller's
// arguments and checks that loading refuses. The tests rely on this layout: file name at byte 0,
// version at 32, a 16-byte digest at 48, the data length at 64 and the zlib stream from 68. The
// digest covers everything from byte 64 and is keyed by the name and version, so a test that
// forges a blob must fill in the length before it computes the digest. Loads start from a
// recognisable record, so that a partial write would show.
struct Record {
    int32_t score;
    char name[20];
    // Begins at byte 24, after 4 + 20, where a double is already aligned. The record therefore has
    // no padding, and comparing it with memcmp looks at real data only.
    double ratio;
};

struct SaveBlobTest : ::testing::Test {
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = testsupport::makeTempDir(std::string("blob-") + info->name());
        saved = {1234, "pilot", 0.75};
    }
    // The defaults are the name and version most tests save under, so a test passes only the part
    // that should not match.
    bool load(Record& into, const char16_t* name = u"KZ5.pro", const char16_t* version = u"0.01BETA")
    {
        return files.loadBlob(W(folder), name, version, &into, sizeof into);
    }
    std::string path(const char* name = "KZ5.pro") const { return folder + "/" + name; }

    std::string folder;
    FileManager files;
    Record saved;
    const Record untouched = {-1, "untouched", -1.0};
};

} // namespace

TEST_F(SaveBlobTest, WritesHeaderDigestLengthAndZlibStream)
{
    ASSERT_TRUE(files.saveBlob(W(folder), u"KZ5.pro", u"0.01BETA", &saved, sizeof saved));
    std::vector<uint8_t> blob = readByteVector(path());
    // The checks below read at fixed offsets up to 68 and would run past the end of a shorter
    // blob, so the test stops here if it is.
    ASSERT_GT(blob.size(), 68u);
    EXPECT_STREQ(reinterpret_cast<const char*>(blob.data()), "KZ5");
    EXPECT_STREQ(reinterpret_cast<const char*>(blob.data() + 32), "0.01BETA");
    uint8_t digest[16];
    md5DigestPrefixed(FileManager::makeBlobKey(u"KZ5.pro", u"0.01BETA"), blob.data() + 64,
                      static_cast<long>(blob.size() - 64), digest);
    EXPECT_EQ(std::memcmp(digest, blob.data() + 48, 16), 0);
    // Builds the little-endian length byte by byte, so the host's byte order does not matter. The
    // top byte is cast first because an int cannot hold a value of 128 or more shifted left by 24.
    uint32_t length = blob[64] | blob[65] << 8 | blob[66] << 16 | static_cast<uint32_t>(blob[67]) << 24;
    EXPECT_EQ(length, sizeof(Record));
    Record inflated{};
    uLongf size = sizeof inflated;
    // size goes in as the room available and comes back as the number of bytes inflated.
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&inflated), &size, blob.data() + 68, blob.size() - 68), Z_OK);
    EXPECT_EQ(size, sizeof inflated);
    EXPECT_EQ(std::memcmp(&inflated, &saved, sizeof saved), 0);

    Record loaded = untouched;
    ASSERT_TRUE(load(loaded));
    EXPECT_EQ(std::memcmp(&loaded, &saved, sizeof saved), 0);
}

TEST_F(SaveBlobTest, LoadsOnlyUnderTheSameNameVersionAndSize)
{
    ASSERT_TRUE(files.saveBlob(W(folder), u"KZ5.pro", u"0.01BETA", &saved, sizeof saved));
    // The copy has the same bytes as the good blob, so only the name asked for can make its load
    // fail.
    std::filesystem::copy_file(path(), path("KZ5.hst"));
    Record loaded = untouched;
    EXPECT_FALSE(load(loaded, u"KZ5.hst"));
    EXPECT_FALSE(load(loaded, u"KZ5.pro", u"0.02BETA"));
    EXPECT_FALSE(load(loaded, u"missing.pro"));
    char bigger[sizeof(Record) + 1];
    std::memset(bigger, 0x5A, sizeof bigger);
    // The buffer has room for the record here and in the call with one byte less, so both refusals
    // come from the size not matching exactly. The 0x5A filling shows that nothing was written.
    EXPECT_FALSE(files.loadBlob(W(folder), u"KZ5.pro", u"0.01BETA", bigger, sizeof bigger));
    EXPECT_EQ(bigger[0], 0x5A);
    EXPECT_FALSE(files.loadBlob(W(folder), u"KZ5.pro", u"0.01BETA", bigger, sizeof(Record) - 1));
    EXPECT_EQ(std::memcmp(&loaded, &untouched, sizeof loaded), 0);
}

TEST_F(SaveBlobTest, AnyChangedByteFromTheDigestOnInvalidatesTheBlob)
{
    ASSERT_TRUE(files.saveBlob(W(folder), u"KZ5.pro", u"0.01BETA", &saved, sizeof saved));
    const std::vector<uint8_t> good = readByteVector(path());
    for (size_t at = 0; at < good.size(); ++at) {
        std::vector<uint8_t> bad = good;
        bad[at] ^= 0x01;
        writeBytes(path(), bad);
        Record loaded = untouched;
        bool bLoaded = load(loaded);
        // The first 48 bytes hold the name and version as readable text, which lies outside the
        // digest and is not compared on loading: what counts is the key made from the caller's
        // name and version. From byte 48 on, a flipped bit hits the digest or the data under it.
        EXPECT_EQ(bLoaded, at < 48) << "byte " << at;
        if (!bLoaded) {
            EXPECT_EQ(std::memcmp(&loaded, &untouched, sizeof loaded), 0) << "byte " << at;
        }
    }
}

TEST_F(SaveBlobTest, RejectsFilesTooShortToHoldALength)
{
    const uint32_t key = 77;
    // Up to 64 bytes there is nothing after the digest, and 65 to 67 bytes hold only one to three
    // of the length's four bytes.
    for (size_t length : {0, 10, 64, 65, 66, 67}) {
        std::vector<uint8_t> blob(length, 0);
        // Gives the longer stubs a correct digest, so that the missing length is what they are
        // refused for.
        if (length > 64) md5DigestPrefixed(key, blob.data() + 64, static_cast<long>(length - 64), blob.data() + 48);
        SaveBlob reader;
        EXPECT_FALSE(reader.verify(blob.data(), blob.size(), key)) << length;
        EXPECT_TRUE(reader.bytes.empty());
        EXPECT_NE(N(reader.error).find(length > 64 ? "no room for the data length" : "too short"), std::string::npos)
            << N(reader.error);
    }
}

TEST_F(SaveBlobTest, RefusesAWrongLengthBeforeInflating)
{
    // A correctly sealed blob that claims 4 GiB: the expected size rules it out before any
    // buffer of the claimed size is made, and without an expected size the ratio does.
    const uint32_t key = 5;
    std::vector<uint8_t> blob(80, 0);
    // Reads as the length 4294967295, with just 12 bytes left where the stream belongs.
    blob[64] = blob[65] = blob[66] = blob[67] = 0xFF;
    md5DigestPrefixed(key, blob.data() + 64, static_cast<long>(blob.size() - 64), blob.data() + 48);
    SaveBlob reader;
    EXPECT_FALSE(reader.verify(blob.data(), blob.size(), key, 100));
    EXPECT_NE(N(reader.error).find("holds 4294967295 bytes, not the expected 100"), std::string::npos);
    // Deflate expands by about a thousand to one at most, so 12 bytes cannot stand for 4 GiB.
    EXPECT_FALSE(reader.verify(blob.data(), blob.size(), key));
    EXPECT_NE(N(reader.error).find("impossible length"), std::string::npos);
}

TEST_F(SaveBlobTest, RefusesAFileLongerThanTheExpectedBlobBeforeReadingIt)
{
    ASSERT_TRUE(files.saveBlob(W(folder), u"KZ5.pro", u"0.01BETA", &saved, sizeof saved));
    std::vector<uint8_t> blob = readByteVector(path());
    // compressBound is the most zlib needs for a record, so 68 plus that is the longest blob
    // possible, and one byte more must be refused.
    blob.resize(68 + compressBound(sizeof(Record)) + 1, 0);
    writeBytes(path(), blob);
    SaveBlob reader;
    EXPECT_FALSE(reader.readFile(W(path()), FileManager::makeBlobKey(u"KZ5.pro", u"0.01BETA"), sizeof(Record)));
    EXPECT_NE(N(reader.error).find("more than a blob of this kind can hold"), std::string::npos) << N(reader.error);
}

TEST_F(SaveBlobTest, ZeroSizedDataIsNeitherWrittenNorRead)
{
    // Saving nothing succeeds without making a file, and loading nothing succeeds without needing
    // one.
    EXPECT_TRUE(files.saveBlob(W(folder), u"empty.pro", u"0.01BETA", &saved, 0));
    EXPECT_FALSE(std::filesystem::exists(path("empty.pro")));
    EXPECT_TRUE(files.loadBlob(W(folder), u"empty.pro", u"0.01BETA", &saved, 0));
    SaveBlob blob;
    // One level below, build refuses a size of 0, and writeFile then has nothing to write and
    // fails too.
    EXPECT_FALSE(blob.build(&saved, 0, 1));
    EXPECT_FALSE(blob.writeFile(W(path("never.pro"))));
    EXPECT_FALSE(std::filesystem::exists(path("never.pro")));
}

TEST_F(SaveBlobTest, ReportsAWriteThatFailsAndKeepsTheOldFile)
{
    ASSERT_TRUE(files.saveBlob(W(folder), u"KZ5.pro", u"0.01BETA", &saved, sizeof saved));
    std::vector<uint8_t> before = readByteVector(path());
    EXPECT_FALSE(files.saveBlob(W(folder + "/no/such/folder"), u"KZ5.pro", u"0.01BETA", &saved, sizeof saved));
    // A folder in the way of the file: the rename cannot replace it.
    std::filesystem::create_directories(path("KZ5.hst"));
    EXPECT_FALSE(files.saveBlob(W(folder), u"KZ5.hst", u"0.01BETA", &saved, sizeof saved));
    EXPECT_EQ(readByteVector(path()), before);
}
