// Mounting archives, opening entries and disk files, the override folder, archive building,
// and the fatal errors that name a missing or damaged file.
#include "engine/core/files/FileManager.h"

#include "engine/core/files/FileStream.h"
#include "engine/core/files/MemoryFile.h"
#include "engine/core/system/AppIdentity.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace
{

using testsupport::readByteVector;
using testsupport::writeBytes;

// Runs a FileManager against a temporary root folder. Archives are built in memory by makeArchive,
// written below the root with the extension .hq2x and mounted through useWad by their bare name;
// contents mostly come back through contentsOf. The flags bUseWad, bForceDisk and bCreateWad
// decide whether a name is looked up in the archives, read from disk or recorded for a new
// archive, and several tests switch them partway, so the order of their steps matters.
std::vector<uint8_t> bytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Builds the bytes of an archive without touching the disk. Passing true lets the writer compress,
// yet not every entry ends up compressed: BIG does, while a short text such as "hello" stays raw.
// A failed build is reported but does not stop the test, and the result is then whatever the
// writer left in out.
std::vector<uint8_t> makeArchive(std::initializer_list<std::pair<const char16_t*, std::vector<uint8_t>>> files)
{
    WadWriter writer;
    for (const auto& [name, contents] : files)
        writer.add(name, contents);
    std::vector<uint8_t> out;
    EXPECT_TRUE(writer.build(true, out)) << N(writer.error);
    return out;
}

// Reads a whole file through MemoryFile and builds the string from pointer and size, so zero bytes
// in the contents do not cut it short.
std::string contentsOf(FileManager& files, const UString& name)
{
    MemoryFile file(files, 0, name);
    return std::string(reinterpret_cast<const char*>(file.data.data), static_cast<size_t>(file.data.size));
}

// googletest constructs a new fixture for each test, so archives mounted and flags set on files do
// not carry over to the next one.
struct FileManagerTest : ::testing::Test {
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name goes into the folder name to keep the tests' files apart. The trailing
        // slash lets paths be made by plain joining, as in root + "d.hq2x".
        root = testsupport::makeTempDir(std::string("files-") + info->name()) + "/";
        files.rootFolder = W(root);
    }
    std::string root;
    FileManager files;
};

// 4000 bytes that deflate well, so the archive stores them compressed.
const std::vector<uint8_t> BIG(4000, 'z');

} // namespace

TEST_F(FileManagerTest, StartsWithArchivesInUseAndTheProgramFolderAsRoot)
{
    // A separate manager is needed because SetUp has already replaced the root folder of files.
    FileManager fresh;
    EXPECT_TRUE(fresh.bUseWad);
    EXPECT_FALSE(fresh.bForceDisk);
    EXPECT_FALSE(fresh.bCreateWad);
    EXPECT_EQ(fresh.rootFolder, getProgramFolder());
    EXPECT_EQ(fresh.resolvePath(u"gfx/a.tga"), getProgramFolder() + u"gfx/a.tga");
    EXPECT_EQ(fresh.resolvePath(u"/abs/a.tga"), u"/abs/a.tga");
}

TEST_F(FileManagerTest, FirstMountedArchiveWinsForANameInBoth)
{
    writeBytes(root + "first.hq2x", makeArchive({{u"shared.txt", bytesOf("from first")}, {u"one.txt", bytesOf("1")}}));
    writeBytes(root + "second.hq2x",
               makeArchive({{u"shared.txt", bytesOf("from second")}, {u"two.txt", bytesOf("2")}}));
    files.useWad(u"first");
    files.useWad(u"second");
    EXPECT_EQ(files.currentWadName, u"second.hq2x");
    EXPECT_EQ(contentsOf(files, u"shared.txt"), "from first");
    EXPECT_EQ(contentsOf(files, u"one.txt"), "1");
    EXPECT_EQ(contentsOf(files, u"two.txt"), "2");
    EXPECT_TRUE(files.fileExists(u"two.txt"));
    // The archive's own file name counts as existing although it is not an entry. An ordinary disk
    // file would not be found while archives are in use.
    EXPECT_TRUE(files.fileExists(u"first.hq2x"));
    // Entry names are matched with their case, and only "two.txt" was added.
    EXPECT_FALSE(files.fileExists(u"Two.txt"));
    EXPECT_EQ(files.mountedCount(), 2);
}

TEST_F(FileManagerTest, ANameFromTheCurrentFolderFindsTheArchiveEntry)
{
    writeBytes(root + "levels.hq2x", makeArchive({{u"levels/a.lev", bytesOf("level")}, {u"raw", BIG}}));
    files.useWad(u"levels");
    struct Row {
        const char16_t* name;
        bool bFound;
    };
    // Whole "./" steps at the front are dropped, however many there are. ".levels" has a dot
    // without its slash, and "../" and "/" point outside the folder that entry names are relative
    // to, so those names stay as they are and match nothing.
    const Row rows[] = {
        {u"./levels/a.lev", true}, {u"././levels/a.lev", true}, {u"levels/a.lev", true},
        {u".levels/a.lev", false}, {u"../levels/a.lev", false}, {u"/levels/a.lev", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(N(row.name));
        EXPECT_EQ(files.fileExists(row.name), row.bFound);
        if (!row.bFound) continue;
        EXPECT_EQ(contentsOf(files, row.name), "level");
        MemoryBlock whole = files.readWhole(row.name);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole.data), static_cast<size_t>(whole.size)), "level");
    }
    // The entry called "raw" holds BIG here, so the size must be that of the contents after
    // inflating, not the smaller stored size.
    EXPECT_EQ(files.readWhole(u"./raw").size, 4000);
}

TEST_F(FileManagerTest, MountsAnArchiveOnce)
{
    writeBytes(root + "data.hq2x", makeArchive({{u"a", bytesOf("a")}}));
    files.useWad(u"data");
    EXPECT_EQ(contentsOf(files, u"a"), "a");
    // A second mount must not open the archive again, which is gone now.
    std::filesystem::remove(root + "data.hq2x");
    files.useWad(u"data");
    EXPECT_EQ(files.mountedCount(), 1);
}

TEST_F(FileManagerTest, ReadsRawEntriesInPlaceAndInflatesCompressedOnes)
{
    writeBytes(root + "d.hq2x", makeArchive({{u"raw", bytesOf("hello")}, {u"big", BIG}, {u"after", bytesOf("XYZ")}}));
    files.useWad(u"d");
    // The stream checks below mean something only if one entry is raw and the other compressed, so
    // the test stops here when the writer chose differently.
    ASSERT_FALSE(files.entries.at(u"raw").isCompressed());
    ASSERT_TRUE(files.entries.at(u"big").isCompressed());

    int32_t size = -1;
    std::unique_ptr<FileStream> raw = files.open(u"raw", &size);
    EXPECT_EQ(size, 5);
    // A raw entry is read straight from the archive file; WadMemoryStream is what a compressed
    // entry gets, since its bytes must be inflated into memory first.
    EXPECT_EQ(dynamic_cast<WadMemoryStream*>(raw.get()), nullptr);
    char buffer[64] = {};
    // The stream ends with its entry, and positions count from the entry's first byte.
    EXPECT_EQ(raw->read(buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(raw->read(buffer, sizeof buffer), 0);
    raw->seek(1);
    EXPECT_EQ(raw->read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "el");

    std::unique_ptr<FileStream> big = files.open(u"big", &size);
    EXPECT_EQ(size, 4000);
    ASSERT_NE(dynamic_cast<WadMemoryStream*>(big.get()), nullptr);
    EXPECT_EQ(contentsOf(files, u"big"), std::string(4000, 'z'));
    // This entry was added after the compressed one, so finding it depends on the stored size of
    // "big" and not on its 4000 inflated bytes.
    EXPECT_EQ(contentsOf(files, u"after"), "XYZ");
}

TEST_F(FileManagerTest, ForcedDiskReadsBypassArchivesAndPreferTheOverrideFolder)
{
    writeBytes(root + "d.hq2x", makeArchive({{u"only-in-wad.txt", bytesOf("w")}}));
    writeBytes(root + "gfx/a.txt", bytesOf("plain"));
    // The override is a folder, despite the archive extension in its name, and repeats the
    // relative paths of the files it replaces.
    writeBytes(root + "override.hq2x/gfx/a.txt", bytesOf("override"));
    writeBytes(root + "gfx/b.txt", bytesOf("plain b"));
    files.useWad(u"d");
    files.bForceDisk = true;
    EXPECT_EQ(contentsOf(files, u"gfx/a.txt"), "override");
    // Nothing in the override folder matches this name, so the read falls back to the root folder.
    EXPECT_EQ(contentsOf(files, u"gfx/b.txt"), "plain b");
    EXPECT_TRUE(files.fileExists(u"gfx/a.txt"));
    EXPECT_FALSE(files.fileExists(u"only-in-wad.txt"));
    // The entry is mounted, but a forced disk read does not fall back to the archives. The errno 2
    // in the next check is ENOENT, no such file.
    EXPECT_FATAL(files.open(u"only-in-wad.txt"), "Failed to open file");
    EXPECT_FATAL(files.open(u"only-in-wad.txt"), "only-in-wad.txt (errno 2:");
    files.bForceDisk = false;
    EXPECT_EQ(contentsOf(files, u"only-in-wad.txt"), "w");
    // The reverse also holds: once disk reads are no longer forced, a file that is only on disk is
    // not found.
    EXPECT_FALSE(files.fileExists(u"gfx/a.txt"));
}

TEST_F(FileManagerTest, MissingFilesAreFatalWithTheirName)
{
    writeBytes(root + "d.hq2x", makeArchive({{u"a", bytesOf("a")}}));
    files.useWad(u"d");
    EXPECT_FATAL(files.open(u"gfx/missing.tga"), "WAD entry gfx/missing.tga not found.");
    EXPECT_FATAL(files.verifyFile(u"gfx/missing.tga"), "File 'gfx/missing.tga' does not exist.");
    // Fatal errors arrive as exceptions, so a plain call is check enough: a throw here would fail
    // the test.
    files.verifyFile(u"a");
    // With archives off, verifyFile tries the disk, which is why this message carries an errno and
    // the one above does not.
    files.bUseWad = false;
    EXPECT_FATAL(files.verifyFile(u"gfx/missing.tga"), "gfx/missing.tga verification failed (errno");
    files.useWad(u"absent"); // archives are not in use: nothing is mounted
    files.bUseWad = true;
    EXPECT_FATAL(files.useWad(u"absent"), "absent.hq2x (errno 2:");
}

TEST_F(FileManagerTest, DamagedShippedArchivesAreFatalNamingTheFile)
{
    const std::vector<uint8_t> good = makeArchive({{u"raw", bytesOf("hello")}, {u"big", BIG}});
    // Each row breaks a fresh copy of the good archive in one way and names a piece of the message
    // that this damage must produce. Both "do not fit" rows reach the same conclusion from
    // opposite sides: one changes the count, the other shortens the file. Cutting a single byte at
    // the end leaves the directory intact, so only the extent of an entry's data gives it away.
    struct Row {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* reason;
    } rows[] = {
        {"empty file", [](std::vector<uint8_t>& b) { b.clear(); }, "too short"},
        {"wrong version", [](std::vector<uint8_t>& b) { b[0] = 1; }, "wadVersion==WAD_VERSION"},
        {"count past the end", [](std::vector<uint8_t>& b) { b[6] = 1; }, "do not fit"},
        {"records cut", [](std::vector<uint8_t>& b) { b.resize(120); }, "do not fit"},
        {"data cut", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }, "past the end"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> bad = good;
        row.damage(bad);
        writeBytes(root + "bad.hq2x", bad);
        // A new manager for each row keeps the outcome independent of earlier mounts.
        FileManager fresh;
        fresh.rootFolder = W(root);
        EXPECT_FATAL(fresh.useWad(u"bad"), (root + "bad.hq2x").c_str());
        // No file "bad2" was written, so this fails on opening, before any contents are looked at.
        EXPECT_FATAL(fresh.useWad(u"bad2"), "Failed to open file");
        // The checks above match the path; this one catches the exception itself to match the
        // reason and to print the whole message if it differs. Reaching ADD_FAILURE means that
        // nothing was thrown.
        try {
            FileManager again;
            again.rootFolder = W(root);
            again.useWad(u"bad");
            ADD_FAILURE() << "mounted a damaged archive";
        } catch (const FatalError& e) {
            EXPECT_NE(std::string(e.what()).find(row.reason), std::string::npos) << e.what();
        }
    }
}

TEST_F(FileManagerTest, ADamagedCompressedEntryIsFatalWhenOpened)
{
    std::vector<uint8_t> wad = makeArchive({{u"big", BIG}});
    // This object serves only to parse the directory and learn where the entry's data starts.
    WadArchive directory(u"x");
    ASSERT_TRUE(directory.parseDirectory(wad.data(), wad.size(), wad.size()));
    // XOR with 0xFF is certain to change the byte. It lies in the entry's data, so the directory
    // stays valid, mounting succeeds and the damage shows only when the entry is opened.
    wad[directory.entries[0].offset + 4] ^= 0xFF;
    writeBytes(root + "z.hq2x", wad);
    files.useWad(u"z");
    EXPECT_FATAL(files.open(u"big"), "z.hq2x is damaged: entry big does not inflate");
}

TEST_F(FileManagerTest, ArchiveBuildingRecordsDiskReadsAndWritesThemAtTheEnd)
{
    writeBytes(root + "gfx/a.txt", bytesOf("alpha"));
    writeBytes(root + "snd/b.bin", BIG);
    writeBytes(root + "cfg.ini", bytesOf("settings"));
    {
        // The archive is written when the builder is destroyed, so this scope must close before
        // built.hq2x is read.
        FileManager builder;
        builder.rootFolder = W(root);
        builder.bCreateWad = true;
        builder.bUseWad = false;
        // While archives are being built and not used, this call sets the name of the archive to
        // write and mounts nothing.
        builder.useWad(u"built");
        EXPECT_EQ(builder.currentWadName, u"built.hq2x");
        EXPECT_EQ(builder.mountedCount(), 0);
        contentsOf(builder, u"gfx/a.txt");
        contentsOf(builder, u"snd/b.bin");
        // A second read of the same file must not record it twice; the directory below has two
        // entries.
        contentsOf(builder, u"gfx/a.txt");
        // Forced disk reads are not recorded, which keeps cfg.ini out of the archive.
        builder.bForceDisk = true;
        contentsOf(builder, u"cfg.ini");
        builder.bForceDisk = false;
    }
    std::vector<uint8_t> wad = readByteVector(root + "built.hq2x");
    WadArchive archive(u"built");
    ASSERT_TRUE(archive.parseDirectory(wad.data(), wad.size(), wad.size())) << N(archive.error);
    ASSERT_EQ(archive.entries.size(), 2u);
    EXPECT_EQ(archive.entries[0].filename, u"gfx/a.txt");
    EXPECT_EQ(archive.entries[1].filename, u"snd/b.bin");
    // The archive written at the end stores even BIG raw; compression has to be asked for through
    // saveSubWad.
    EXPECT_FALSE(archive.entries[1].isCompressed());

    files.useWad(u"built");
    EXPECT_EQ(contentsOf(files, u"gfx/a.txt"), "alpha");
    EXPECT_EQ(contentsOf(files, u"snd/b.bin"), std::string(4000, 'z'));
    EXPECT_FALSE(files.fileExists(u"cfg.ini"));
}

TEST_F(FileManagerTest, SaveSubWadWithCompressionWritesBesideTheOthers)
{
    writeBytes(root + "snd/b.bin", BIG);
    std::filesystem::create_directories(root + "z.dat");
    files.bCreateWad = true;
    files.bUseWad = false;
    files.useWad(u"packed");
    contentsOf(files, u"snd/b.bin");
    files.saveSubWad(true, u"packed.hq2x");
    EXPECT_TRUE(files.entries.empty());
    // The compressed archive goes into the z.dat folder made above, under the given name with ".z"
    // added.
    std::vector<uint8_t> wad = readByteVector(root + "z.dat/packed.hq2x.z");
    WadArchive archive(u"packed");
    ASSERT_TRUE(archive.parseDirectory(wad.data(), wad.size(), wad.size())) << N(archive.error);
    EXPECT_TRUE(archive.entries.at(0).isCompressed());
}

TEST_F(FileManagerTest, ANameFromTheDataFolderFindsItsEntryWithOrWithoutDotSlash)
{
    writeBytes(root + "d.hq2x", makeArchive({{u"levels/a.lev", bytesOf("level")}}));
    files.useWad(u"d");
    // Each spelling goes through the lookup, MemoryFile and readWhole, so that none of them can
    // refuse a name another accepts.
    for (const char16_t* name : {u"levels/a.lev", u"./levels/a.lev", u"././levels/a.lev"}) {
        EXPECT_TRUE(files.fileExists(name));
        EXPECT_EQ(contentsOf(files, name), "level");
        MemoryBlock block = files.readWhole(name);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data), size_t(block.size)), "level");
    }
    EXPECT_FALSE(files.fileExists(u"/levels/a.lev"));
    EXPECT_FALSE(files.fileExists(u"../levels/a.lev"));
}

TEST_F(FileManagerTest, EntriesShareTheMountedArchiveAndReadWholeIntoTheirBlock)
{
    std::vector<uint8_t> varied(3000);
    // The i / 13 term keeps the bytes from repeating every 256: index 0 holds 0, while index 256
    // holds 1811 mod 256 = 19. Data taken from a wrong offset therefore shows up as a difference,
    // which BIG with its equal bytes could not reveal.
    for (size_t i = 0; i < varied.size(); ++i)
        varied[i] = uint8_t(i * 7 + i / 13);
    writeBytes(
        root + "d.hq2x",
        makeArchive(
            {{u"one", bytesOf("first entry")}, {u"two", bytesOf("second entry")}, {u"big", BIG}, {u"varied", varied}}));
    files.useWad(u"d");
    // Two raw streams read in turns on the archive's one open file each keep their own place.
    std::unique_ptr<FileStream> one = files.open(u"one");
    std::unique_ptr<FileStream> two = files.open(u"two");
    char a[6] = {}, b[6] = {};
    EXPECT_EQ(one->read(a, 6), 6);
    EXPECT_EQ(two->read(b, 6), 6);
    EXPECT_EQ(std::string(a, 6), "first ");
    EXPECT_EQ(std::string(b, 6), "second");
    // The read from "two" has moved the shared file in between, yet this stream must go on at its
    // own byte 6. "first entry" has 11 bytes, so 5 are left.
    EXPECT_EQ(one->read(a, 5), 5);
    EXPECT_EQ(std::string(a, 5), "entry");

    struct Case {
        const char16_t* name;
        std::vector<uint8_t> expected;
    };
    for (const Case& c : {Case{u"one", bytesOf("first entry")}, Case{u"big", BIG}, Case{u"varied", varied}}) {
        MemoryBlock block = files.readWhole(c.name);
        // The size must be settled first, because std::equal reads as many bytes from the block as
        // are expected.
        ASSERT_EQ(block.size, int32_t(c.expected.size())) << N(c.name);
        EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), block.data)) << N(c.name);
    }
    // Past the archive: the same contents from disk.
    writeBytes(root + "loose.bin", varied);
    files.bForceDisk = true;
    MemoryBlock loose = files.readWhole(u"loose.bin");
    ASSERT_EQ(loose.size, int32_t(varied.size()));
    EXPECT_TRUE(std::equal(varied.begin(), varied.end(), loose.data));
}
