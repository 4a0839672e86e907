// Whole files in memory: loading once, purging and loading again, the resident byte total and
// loading on demand while the engine verifies files.
#include "engine/core/files/MemoryFile.h"

#include "engine/core/files/FileManager.h"
#include "support/TestSupport.h"

#include <fstream>

namespace
{

using testsupport::writeBytes;

// Checks MemoryFile against real files in a temporary folder. The fixture points a FileManager at
// that folder with bUseWad off, so a name given to a MemoryFile resolves to a file the test has
// just written. The resident byte count is static and shared by all instances, so it is compared
// with a value taken beforehand. The helper copies a file's bytes by their recorded size, not up
// to a terminator.
std::string text(const MemoryFile& file)
{
    return std::string(reinterpret_cast<const char*>(file.data.data), static_cast<size_t>(file.data.size));
}

struct MemoryFileTest : ::testing::Test {
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's own name goes into the folder name, so the tests do not share files. The
        // final slash is needed because paths are built by plain concatenation.
        folder = testsupport::makeTempDir(std::string("memfile-") + info->name()) + "/";
        files.rootFolder = W(folder);
        files.bUseWad = false;
    }
    std::string folder;
    FileManager files;
};

} // namespace

TEST_F(MemoryFileTest, LoadsOnceAndAgainAfterAPurge)
{
    writeBytes(folder + "a.txt", "first");
    const int32_t before = MemoryFile::residentBytes;
    MemoryFile file(files, 0, u"a.txt");
    EXPECT_EQ(text(file), "first");
    EXPECT_EQ(MemoryFile::residentBytes, before + 5);

    writeBytes(folder + "a.txt", "second!");
    // While the data is resident, load returns 0 and keeps the old bytes, so the rewritten file
    // stays unseen until a purge.
    EXPECT_EQ(file.load(), 0);
    EXPECT_EQ(text(file), "first");

    file.purge();
    EXPECT_FALSE(file.isLoaded());
    EXPECT_EQ(MemoryFile::residentBytes, before);
    EXPECT_EQ(file.load(), 7);
    EXPECT_EQ(text(file), "second!");
    EXPECT_EQ(MemoryFile::residentBytes, before + 7);
    {
        MemoryFile other(files, 0, u"a.txt");
        // Two instances of one file each count their own bytes, 7 + 7 = 14, and leaving the block
        // gives 7 back.
        EXPECT_EQ(MemoryFile::residentBytes, before + 14);
    }
    EXPECT_EQ(MemoryFile::residentBytes, before + 7);
}

TEST_F(MemoryFileTest, EmptyNameLoadsNothing)
{
    MemoryFile file(files, 0, u"");
    EXPECT_FALSE(file.isLoaded());
    EXPECT_EQ(file.load(), 0);
}

TEST_F(MemoryFileTest, MissingFileIsFatal)
{
    EXPECT_FATAL(MemoryFile(files, 0, u"gone.txt"), "Failed to open file");
}

TEST_F(MemoryFileTest, DeferredFilesAreOnlyVerifiedWhileTheEngineVerifiesFiles)
{
    writeBytes(folder + "later.txt", "later");
    const bool bVerify = true;
    // Deferring does not put off the check for existence: with verification on, a missing file is
    // fatal in the constructor already.
    EXPECT_FATAL(MemoryFile(files, MemoryFile::DEFER_LOADING, u"gone.txt", bVerify), "gone.txt verification failed");
    MemoryFile deferred(files, MemoryFile::DEFER_LOADING, u"later.txt", bVerify);
    EXPECT_FALSE(deferred.isLoaded());
    EXPECT_EQ(deferred.load(), 5);
    EXPECT_EQ(text(deferred), "later");
    MemoryFile notDeferred(files, 0, u"later.txt", bVerify);
    EXPECT_TRUE(notDeferred.isLoaded());

    // Without verification the deferring flag has no effect and the constructor loads the file at
    // once.
    MemoryFile immediate(files, MemoryFile::DEFER_LOADING, u"later.txt", !bVerify);
    EXPECT_TRUE(immediate.isLoaded());
}
