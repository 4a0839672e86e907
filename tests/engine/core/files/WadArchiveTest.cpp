// Archive layout, the compression rule and the checks that reject damaged directories.
#include "engine/core/files/WadArchive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>

namespace
{

// The terminating zero is left out, so "hello" gives 5 bytes and the sizes expected in the tests
// equal the visible characters.
std::vector<uint8_t> bytesOf(const char* text)
{
    return std::vector<uint8_t>(text, text + std::strlen(text));
}

// Reads the little-endian integers of the header and records straight from the bytes, so the
// layout checks don't depend on the parser under test. The top byte is made unsigned before its
// shift because a value of 0x80 or more, shifted by 24, would not fit a signed int.
int32_t int32At(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}

// Patches one header or record field in place, low byte first. The value goes through uint32_t so
// that negative numbers give their two's complement bytes: -4 becomes fc ff ff ff.
void putInt32(std::vector<uint8_t>& b, size_t at, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

// 100 bytes whose one-call deflate is exactly `target` bytes long: a random head of some length
// followed by a repeated byte; the search walks head lengths and seeds until the size matches.
std::vector<uint8_t> contentsDeflatingTo(size_t target)
{
    // The generator restarts from the seed for each head length, so successive candidates differ
    // by one more random byte and the deflated size climbs in small steps. That makes an exact hit
    // on the target likely; a new seed gives another series if this one jumps over it.
    for (uint32_t seed = 1; seed < 200; ++seed) {
        for (size_t head = 0; head <= 100; ++head) {
            std::vector<uint8_t> data(100, 'a');
            uint32_t state = seed;
            for (size_t i = 0; i < head; ++i) {
                state = state * 1103515245u + 12345u;
                data[i] = static_cast<uint8_t>(state >> 16);
            }
            // compress() takes the buffer capacity in size and replaces it with the number of
            // bytes written, so it has to be set again for each candidate.
            uLongf size = compressBound(100);
            std::vector<uint8_t> out(size);
            compress(out.data(), &size, data.data(), 100);
            if (size == target) return data;
        }
    }
    // An empty result means no candidate matched. The caller checks for 100 bytes before it uses
    // the data.
    return {};
}

// Shared sample with known positions: an 8-byte header, two 92-byte records at 8 and 100, then
// data at 192 and 200. Tests that patch bytes by offset rely on these numbers, so a change to the
// names' count or the contents' lengths moves them.
std::vector<uint8_t> twoFileArchive()
{
    WadWriter writer;
    writer.add(u"a.txt", bytesOf("hello"));
    writer.add(u"dir/b.bin", bytesOf("123456789"));
    std::vector<uint8_t> out;
    // An EXPECT is used because the fatal ASSERT macros need a function that returns void.
    // Compression is allowed here, yet both files stay raw, as the zlib wrapper makes such short
    // texts longer.
    EXPECT_TRUE(writer.build(true, out)) << N(writer.error);
    return out;
}

} // namespace

TEST(WadArchiveTest, LaysOutTwoRawFilesWithAlignedData)
{
    std::vector<uint8_t> wad = twoFileArchive();
    // 8 + 2 * 92 = 192 bytes of header and directory, 5 bytes of "hello", 3 of padding up to 200,
    // then 9 bytes: 209. No padding follows the last file.
    ASSERT_EQ(wad.size(), 209u);
    EXPECT_EQ(int32At(wad, 0), 2);
    EXPECT_EQ(int32At(wad, 4), 2);
    const size_t first = 8, second = 8 + 92;
    // A record is an 80-byte name followed by the data offset at 80, the unpacked size at 84 and
    // the stored size at 88. Equal sizes go with raw storage.
    EXPECT_EQ(int32At(wad, first + 80), 192);
    EXPECT_EQ(int32At(wad, first + 84), 5);
    EXPECT_EQ(int32At(wad, first + 88), 5);
    EXPECT_EQ(int32At(wad, second + 80), 200);
    EXPECT_EQ(int32At(wad, second + 84), 9);
    EXPECT_EQ(int32At(wad, second + 88), 9);
    // Plain 'a' and 'd' are below 0x80, so a first byte with its high bit set shows that the name
    // was masked on writing. The parse further down must give back the readable names.
    EXPECT_GE(wad[first], 0x80);
    EXPECT_GE(wad[second], 0x80);
    EXPECT_EQ(std::memcmp(wad.data() + 192, "hello", 5), 0);
    EXPECT_EQ(wad[197], 0);
    EXPECT_EQ(wad[198], 0);
    EXPECT_EQ(wad[199], 0);
    EXPECT_EQ(std::memcmp(wad.data() + 200, "123456789", 9), 0);

    WadArchive archive(u"two.hq2x");
    ASSERT_TRUE(archive.parseDirectory(wad.data(), wad.size(), wad.size())) << N(archive.error);
    ASSERT_EQ(archive.entries.size(), 2u);
    EXPECT_EQ(archive.entries[0].filename, u"a.txt");
    EXPECT_EQ(archive.entries[1].filename, u"dir/b.bin");
    EXPECT_EQ(archive.entries[1].wadFileName, u"two.hq2x");
    EXPECT_FALSE(archive.entries[1].isCompressed());
}

TEST(WadArchiveTest, BuildsIdenticalArchivesFromIdenticalFiles)
{
    EXPECT_EQ(twoFileArchive(), twoFileArchive());
}

// The rows sit on both sides of the limit for 100 bytes: 95 stored bytes save exactly 5 percent
// and stay raw, while 94 save 6 percent and are kept compressed.
TEST(WadArchiveTest, StoresCompressedOnlyWhenDeflateSavesMoreThanFivePercent)
{
    struct Row {
        size_t deflated;
        bool bCompressed;
    } rows[] = {{96, false}, {95, false}, {94, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.deflated);
        std::vector<uint8_t> data = contentsDeflatingTo(row.deflated);
        ASSERT_EQ(data.size(), 100u);
        WadWriter writer;
        writer.add(u"f", data);
        std::vector<uint8_t> wad;
        ASSERT_TRUE(writer.build(true, wad));
        WadArchive archive(u"c");
        ASSERT_TRUE(archive.parseDirectory(wad.data(), wad.size(), wad.size())) << N(archive.error);
        const WadEntry& e = archive.entries.at(0);
        EXPECT_EQ(e.size, 100);
        EXPECT_EQ(e.isCompressed(), row.bCompressed);
        EXPECT_EQ(e.storedSize, row.bCompressed ? static_cast<int32_t>(row.deflated) : 100);
        std::vector<uint8_t> back(100);
        // The same call serves raw and compressed entries. The caller passes the address of the
        // stored bytes and a buffer of the unpacked size.
        ASSERT_TRUE(archive.unpackEntry(e, wad.data() + e.offset, back.data())) << N(archive.error);
        EXPECT_EQ(back, data);
    }
}

TEST(WadArchiveTest, WithoutCompressionStoresEverythingRaw)
{
    WadWriter writer;
    // 4000 equal bytes would shrink far beyond the 5 percent limit, so a stored size of 4000 can
    // come from the false argument alone.
    writer.add(u"zeros", std::vector<uint8_t>(4000, 0));
    std::vector<uint8_t> wad;
    ASSERT_TRUE(writer.build(false, wad));
    EXPECT_EQ(int32At(wad, 8 + 88), 4000);
}

TEST(WadArchiveTest, ReadsUnmaskedRecordsAsTheyAre)
{
    std::vector<uint8_t> wad = twoFileArchive();
    // The whole field is cleared first, so no masked byte remains behind the shorter new name. The
    // second record keeps its masked name, which means one directory may mix both forms.
    for (int i = 0; i < WADDISKENTRY_FILENAME_BYTESIZE; ++i)
        wad[8 + i] = 0;
    // Ten bytes are the nine characters and the terminating zero. The name starts with 'p', 0x70,
    // which is below the 0x80 where the writer's masked names begin.
    std::memcpy(wad.data() + 8, "plain.txt", 10);
    WadArchive archive(u"x");
    ASSERT_TRUE(archive.parseDirectory(wad.data(), wad.size(), wad.size())) << N(archive.error);
    EXPECT_EQ(archive.entries[0].filename, u"plain.txt");
}

// The writer accepts the repeated name; it is the parser that drops the later record. The contents
// differ in length, 5 against 6 bytes, so the size tells which record was kept.
TEST(WadArchiveTest, KeepsTheFirstRecordOfANameGivenTwice)
{
    WadWriter writer;
    writer.add(u"same", bytesOf("first"));
    writer.add(u"same", bytesOf("second"));
    std::vector<uint8_t> wad;
    ASSERT_TRUE(writer.build(false, wad));
    WadArchive archive(u"x");
    ASSERT_TRUE(archive.parseDirectory(wad.data(), wad.size(), wad.size()));
    ASSERT_EQ(archive.entries.size(), 1u);
    EXPECT_EQ(archive.entries[0].size, 5);
}

TEST(WadArchiveTest, RejectsNamesThatDoNotFitTheField)
{
    // The field has 80 bytes including the terminating zero, which leaves 79 for the name. The
    // leading 'e' in the accented rows makes the byte count odd: 1 + 39 * 2 = 79 fits and 1 + 40 *
    // 2 = 81 does not. The last name needs just 5 bytes but begins with 0xC3 in UTF-8, in the
    // range that marks a masked name, so it is refused as well.
    struct Row {
        UString name;
        bool bFits;
    } rows[] = {
        {UString(79, u'n'), true},
        {UString(80, u'n'), false},
        // The field holds bytes, not characters: 40 characters make 79 bytes, 41 make 81.
        {u"e" + UString(39, u'\u00E9'), true},
        {u"e" + UString(40, u'\u00E9'), false},
        {UString(), false},
        {u"\u00E9t\u00E9", false},
    };
    for (const Row& row : rows) {
        WadWriter writer;
        writer.add(row.name, bytesOf("x"));
        std::vector<uint8_t> wad;
        EXPECT_EQ(writer.build(false, wad), row.bFits) << N(row.name);
        if (!row.bFits) {
            // A refused build must also say why. There is then no archive to parse, so the row
            // ends here.
            EXPECT_FALSE(writer.error.empty());
            continue;
        }
        WadArchive archive(u"x");
        ASSERT_TRUE(archive.parseDirectory(wad.data(), wad.size(), wad.size()));
        EXPECT_EQ(archive.entries[0].filename, row.name);
    }
}

TEST(WadArchiveTest, RejectsDamagedDirectoriesNamingTheFile)
{
    const std::vector<uint8_t> good = twoFileArchive();
    // Each row breaks one thing in the 209-byte sample. Three records would need 8 + 276 = 284
    // bytes, and a cut at 150 falls inside the 192-byte directory. The 80 'q' bytes start below
    // 0x80, so they are read unmasked and lack a zero. Offset 201 plus 9 bytes ends at 210, one
    // too far. A cut at 205 leaves the directory whole but shortens the second file.
    struct Row {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* reason;
    } rows[] = {
        {"short header", [](std::vector<uint8_t>& b) { b.resize(5); }, "too short"},
        {"wrong version", [](std::vector<uint8_t>& b) { putInt32(b, 0, 3); }, "version 3"},
        {"negative count", [](std::vector<uint8_t>& b) { putInt32(b, 4, -1); }, "negative record count"},
        {"count past the end", [](std::vector<uint8_t>& b) { putInt32(b, 4, 3); }, "do not fit"},
        {"huge count", [](std::vector<uint8_t>& b) { putInt32(b, 4, 0x7fffffff); }, "do not fit"},
        {"directory cut", [](std::vector<uint8_t>& b) { b.resize(150); }, "do not fit"},
        {"name without zero", [](std::vector<uint8_t>& b) { std::memset(b.data() + 8, 'q', 80); }, "unterminated name"},
        {"negative offset", [](std::vector<uint8_t>& b) { putInt32(b, 8 + 80, -4); }, "offset -4"},
        {"negative size", [](std::vector<uint8_t>& b) { putInt32(b, 8 + 84, -1); }, "size -1"},
        {"data past the end", [](std::vector<uint8_t>& b) { putInt32(b, 100 + 80, 201); }, "past the end"},
        {"offset overflow", [](std::vector<uint8_t>& b) { putInt32(b, 100 + 80, 0x7ffffff0); }, "past the end"},
        {"stored larger than size", [](std::vector<uint8_t>& b) { putInt32(b, 8 + 84, 4); }, "stores 5 bytes for 4"},
        {"impossible ratio", [](std::vector<uint8_t>& b) { putInt32(b, 8 + 84, 0x7fffffff); }, "cannot inflate"},
        {"file truncated", [](std::vector<uint8_t>& b) { b.resize(205); }, "past the end"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Damage goes into a fresh copy, so the rows cannot affect each other.
        std::vector<uint8_t> bad = good;
        row.damage(bad);
        WadArchive archive(u"/data/KZ5.dat.hq2x");
        EXPECT_FALSE(archive.parseDirectory(bad.data(), bad.size(), bad.size()));
        // The message must hold both the archive's path and the specific reason; a rejection by a
        // different check would fail the row.
        EXPECT_NE(archive.error.find(u"/data/KZ5.dat.hq2x"), UString::npos) << N(archive.error);
        EXPECT_NE(N(archive.error).find(row.reason), std::string::npos) << N(archive.error);
    }
}

TEST(WadArchiveTest, RejectsCompressedEntriesThatDoNotInflateToTheirSize)
{
    WadWriter writer;
    writer.add(u"z", std::vector<uint8_t>(1000, 7));
    std::vector<uint8_t> wad;
    ASSERT_TRUE(writer.build(true, wad));
    // Only the claimed size or the stream is altered, and the claims remain plausible, so
    // parseDirectory accepts all three rows and the fault first shows when unpacking. With 999 the
    // output buffer is one byte short for the stream; with 1001 the stream ends one byte early.
    struct Row {
        const char* what;
        int32_t size;
        int flipAt; // relative to the stored bytes; -1 for none
        const char* reason;
    } rows[] = {
        {"claims fewer bytes", 999, -1, "does not inflate"},
        {"claims more bytes", 1001, -1, "inflates to 1000 bytes instead of 1001"},
        {"stream damaged", 1000, 5, "does not inflate"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> bad = wad;
        putInt32(bad, 8 + 84, row.size);
        WadArchive archive(u"z.hq2x");
        ASSERT_TRUE(archive.parseDirectory(bad.data(), bad.size(), bad.size())) << N(archive.error);
        const WadEntry& e = archive.entries[0];
        ASSERT_TRUE(e.isCompressed());
        // The flip waits until after parsing because its position is relative to the entry's
        // offset. unpackEntry is handed the same buffer, so it sees the change.
        if (row.flipAt >= 0) bad[e.offset + row.flipAt] ^= 0x55;
        std::vector<uint8_t> out(static_cast<size_t>(e.size));
        EXPECT_FALSE(archive.unpackEntry(e, bad.data() + e.offset, out.data()));
        EXPECT_NE(N(archive.error).find(row.reason), std::string::npos) << N(archive.error);
        EXPECT_NE(archive.error.find(u"z.hq2x"), UString::npos);
    }
}

// Every cut and every flipped bit of a small archive either is rejected or yields entries that
// lie inside the file and unpack without reading or writing out of bounds.
TEST(WadArchiveTest, SurvivesEveryTruncationAndBitFlip)
{
    WadWriter writer;
    writer.add(u"raw", bytesOf("abc"));
    writer.add(u"packed", std::vector<uint8_t>(300, 9));
    std::vector<uint8_t> good;
    ASSERT_TRUE(writer.build(true, good));
    // Returning early is a valid outcome here, since a rejected archive has nothing to unpack. The
    // ASSERT inside leaves just this lambda, and the loops below go on with the next variant.
    auto exercise = [](const std::vector<uint8_t>& bytes) {
        WadArchive archive(u"fuzz");
        if (!archive.parseDirectory(bytes.data(), bytes.size(), bytes.size())) return;
        for (const WadEntry& e : archive.entries) {
            ASSERT_LE(static_cast<size_t>(e.offset) + e.storedSize, bytes.size());
            // The buffer has exactly the claimed size, so a memory checker can notice a write
            // beyond it. The result of unpackEntry is ignored because damaged contents may fail or
            // succeed.
            std::vector<uint8_t> out(static_cast<size_t>(e.size));
            archive.unpackEntry(e, bytes.data() + e.offset, out.data());
        }
    };
    // Starts with an empty file and stops one byte short of the full archive.
    for (size_t n = 0; n < good.size(); ++n)
        exercise(std::vector<uint8_t>(good.begin(), good.begin() + n));
    // Bits are numbered through the whole file: bit 13 is byte 1 with mask 0x20. Header, names,
    // numbers, padding and data are all covered.
    for (size_t bit = 0; bit < good.size() * 8; ++bit) {
        std::vector<uint8_t> bad = good;
        bad[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        exercise(bad);
    }
}
