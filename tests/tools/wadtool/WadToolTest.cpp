// The archive tool as the content build runs it: the program itself, started with arguments,
// judged by its exit status, its output and the files it writes.
#include "engine/core/files/WadArchive.h"
#include "support/TestSupport.h"

#include "../ToolRun.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{

using testsupport::writeBytes;

toolrun::Result wadtool(const std::string& folder, std::vector<std::string> args)
{
    return toolrun::run(folder, "wadtool", std::move(args));
}

struct WadToolTest : ::testing::Test {
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = testsupport::makeTempDir(std::string("wadtool-") + info->name());
        ASSERT_TRUE(fs::exists(toolrun::toolPath("wadtool"))) << toolrun::toolPath("wadtool");
    }
    std::string dir;
};

} // namespace

TEST_F(WadToolTest, PacksTwoSmallFilesIntoTheExpectedLayout)
{
    writeBytes(dir + "/src/a.txt", "hello");
    writeBytes(dir + "/src/dir/b.bin", "123456789");
    toolrun::Result built = wadtool(dir, {"build", dir + "/src", dir + "/KZ5.dat.hq2x"});
    ASSERT_EQ(built.status, 0) << built.err;
    std::string wad = testsupport::readBytes(dir + "/KZ5.dat.hq2x");
    ASSERT_EQ(wad.size(), 209u);
    EXPECT_EQ(wad.substr(0, 8), std::string("\x02\0\0\0\x02\0\0\0", 8));
    EXPECT_GE(static_cast<uint8_t>(wad[8]), 0x80);
    EXPECT_GE(static_cast<uint8_t>(wad[100]), 0x80);
    EXPECT_EQ(wad.substr(192, 8), std::string("hello\0\0\0", 8));
    EXPECT_EQ(wad.substr(200), "123456789");

    toolrun::Result listed = wadtool(dir, {"list", dir + "/KZ5.dat.hq2x"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "a.txt @ 192 (5/5 bytes) OK\ndir/b.bin @ 200 (9/9 bytes) OK\n");
    toolrun::Result verified = wadtool(dir, {"verify", dir + "/KZ5.dat.hq2x", dir + "/src"});
    EXPECT_EQ(verified.status, 0) << verified.err;
}

TEST_F(WadToolTest, ExtractsWhatItBuiltCompressedOrStored)
{
    std::string big(5000, 'q');
    writeBytes(dir + "/src/gfx/big.tga", big);
    writeBytes(dir + "/src/snd/\xC3\xA9t\xC3\xA9.ogg", "summer");
    for (bool bStore : {false, true}) {
        SCOPED_TRACE(bStore);
        std::vector<std::string> args = {"build", dir + "/src", dir + "/a.hq2x"};
        if (bStore) args.push_back("--store");
        ASSERT_EQ(wadtool(dir, args).status, 0);
        toolrun::Result listed = wadtool(dir, {"list", dir + "/a.hq2x"});
        EXPECT_NE(listed.out.find(bStore ? "gfx/big.tga @ 192 (5000/5000 bytes) OK" : "(5000/"), std::string::npos)
            << listed.out;
        EXPECT_EQ(listed.out.find("COMPRESSED") != std::string::npos, !bStore) << listed.out;
        fs::remove_all(dir + "/out");
        toolrun::Result extracted = wadtool(dir, {"extract", dir + "/a.hq2x", dir + "/out"});
        ASSERT_EQ(extracted.status, 0) << extracted.err;
        EXPECT_EQ(testsupport::readBytes(dir + "/out/gfx/big.tga"), big);
        EXPECT_EQ(testsupport::readBytes(dir + "/out/snd/\xC3\xA9t\xC3\xA9.ogg"), "summer");
    }
}

TEST_F(WadToolTest, VerifyFindsDifferencesFromTheSourceFolder)
{
    writeBytes(dir + "/src/a.txt", "hello");
    ASSERT_EQ(wadtool(dir, {"build", dir + "/src", dir + "/src/in-folder.hq2x"}).status, 0);
    EXPECT_EQ(wadtool(dir, {"verify", dir + "/src/in-folder.hq2x", dir + "/src"}).status, 0);
    writeBytes(dir + "/src/a.txt", "hellO");
    writeBytes(dir + "/src/new.txt", "n");
    toolrun::Result run = wadtool(dir, {"verify", dir + "/src/in-folder.hq2x", dir + "/src"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("entry a.txt differs from"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("new.txt is missing from the archive"), std::string::npos) << run.err;
}

TEST_F(WadToolTest, RejectsDamagedArchivesNamingThemWithoutCrashing)
{
    writeBytes(dir + "/src/a.txt", "hello");
    writeBytes(dir + "/src/z.bin", std::string(3000, 'z'));
    ASSERT_EQ(wadtool(dir, {"build", dir + "/src", dir + "/good.hq2x"}).status, 0);
    const std::string good = testsupport::readBytes(dir + "/good.hq2x");
    struct Row {
        const char* what;
        std::string bytes;
        const char* reason;
    } rows[] = {
        {"empty", "", "too short"},
        {"cut in the directory", good.substr(0, 150), "do not fit"},
        {"cut in the data", good.substr(0, good.size() - 2), "past the end"},
        {"huge count", good.substr(0, 4) + std::string("\xff\xff\xff\x7f", 4) + good.substr(8), "do not fit"},
        {"deflate stream damaged", good.substr(0, good.size() - 6) + "XXXXXX", "does not inflate"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        writeBytes(dir + "/bad.hq2x", row.bytes);
        toolrun::Result run = wadtool(dir, {"verify", dir + "/bad.hq2x"});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(dir + "/bad.hq2x"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(row.reason), std::string::npos) << run.err;
        EXPECT_EQ(wadtool(dir, {"extract", dir + "/bad.hq2x", dir + "/out"}).status, 1);
    }
    EXPECT_EQ(wadtool(dir, {"list", dir + "/missing.hq2x"}).status, 1);
}

TEST_F(WadToolTest, ExtractRefusesNamesThatLeaveTheTargetFolder)
{
    for (const char16_t* name : {u"../escaped.txt", u"a/../../escaped.txt", u"a//b", u"./a", u"a\\b"}) {
        WadWriter writer;
        writer.add(u"fine.txt", {'o', 'k'});
        writer.add(name, {'x'});
        std::vector<uint8_t> wad;
        ASSERT_TRUE(writer.build(false, wad));
        writeBytes(dir + "/evil.hq2x", std::string(wad.begin(), wad.end()));
        toolrun::Result run = wadtool(dir, {"extract", dir + "/evil.hq2x", dir + "/out/inner"});
        EXPECT_EQ(run.status, 1) << N(name);
        EXPECT_NE(run.err.find("is not a plain relative path"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(dir + "/out/escaped.txt"));
        EXPECT_FALSE(fs::exists(dir + "/out/inner/fine.txt"));
    }
}

TEST_F(WadToolTest, WrongUsageExitsWithTwo)
{
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {}, {"pack"}, {"build", dir}, {"build", dir, dir + "/x", "--fast"}, {"list"}, {"extract", "x"}}) {
        toolrun::Result run = wadtool(dir, args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("usage: wadtool build"), std::string::npos);
    }
}
