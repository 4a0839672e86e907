// Product identity, the data folder, program folder and fixed UTF-8 fields.
#include "engine/core/system/AppIdentity.h"
#include "engine/core/files/DataFolder.h"
#include "engine/core/system/PlatformUtils.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace
{
// Points the data home at a fresh folder for one test.
struct DataHome {
    std::string dir;
    // An unset variable and an empty one both leave saved empty; hadValue tells them apart, so the
    // destructor can unset what was never set.
    std::string saved;
    bool hadValue;
    explicit DataHome(const std::string& name) : dir(testsupport::makeTempDir(name))
    {
        // The value is copied into saved before setenv, which may invalidate the pointer getenv
        // returned.
        const char* v = std::getenv("XDG_DATA_HOME");
        hadValue = v != nullptr;
        saved = v ? v : "";
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
    }
    ~DataHome()
    {
        if (hadValue)
            setenv("XDG_DATA_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
};

unsigned fileModeOf(const std::string& path)
{
    // A path that can't be read gives 0, which no expected mode equals. The mask drops the file
    // type bits: a folder's 040700 becomes 0700.
    struct stat st {
    };
    if (stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}
} // namespace

TEST(AppIdentityTest, NamesTheProduct)
{
    EXPECT_EQ(getGameName(), u"KZ5");
    EXPECT_EQ(getVersionString(), u"KZ5 v0.01BETA.a HQ2X");
    EXPECT_EQ(getPlatformName(), u"WIN");
}

TEST(AppIdentityTest, DataFolderIsPrivateAndCreatedLevelByLevel)
{
    DataHome home("datahome");
    UString folder = getUserDataFolder();
    EXPECT_EQ(folder, W(home.dir + "/Velmoran/KZ5/0.01BETA/"));
    // Every level is checked, since a parent made with looser rights would pass if only the last
    // folder were looked at.
    for (const char* level : {"/Velmoran", "/Velmoran/KZ5", "/Velmoran/KZ5/0.01BETA"})
        EXPECT_EQ(fileModeOf(home.dir + level), 0700u) << level;
    // An existing folder is left as it is, never widened or narrowed.
    chmod((home.dir + "/Velmoran/KZ5/0.01BETA").c_str(), 0750);
    // 0750 differs from the 0700 of a new folder, so a second call that applied its mode again
    // would show.
    EXPECT_EQ(createUserDataFolder(), folder);
    EXPECT_EQ(fileModeOf(home.dir + "/Velmoran/KZ5/0.01BETA"), 0750u);
}

TEST(AppIdentityTest, RelativeDataHomeIsIgnored)
{
    // The guard is used here for its temporary folder and for restoring the variable; the next
    // line replaces the value it set.
    DataHome home("datahome-relative");
    setenv("XDG_DATA_HOME", "relative/path", 1);
    std::string saved = std::getenv("HOME") ? std::getenv("HOME") : "";
    // The fallback is built from HOME, so HOME points at the temporary folder and nothing is
    // created in the real one.
    setenv("HOME", home.dir.c_str(), 1);
    EXPECT_EQ(getCommonAppDataFolder(), W(home.dir + "/.local/share"));
    EXPECT_EQ(fileModeOf(home.dir + "/.local/share"), 0700u);
    setenv("HOME", saved.c_str(), 1);
}

TEST(AppIdentityTest, ProgramFolderIsTheExecutablesFolder)
{
    UString folder = getProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), u'/');
    // The name is that of the test executable; renaming the build target breaks this line and the
    // next.
    EXPECT_TRUE(fileExistsOnDisk(folder + u"test_engine_core"));
    EXPECT_EQ(getProgramPath(), folder + u"test_engine_core");
    EXPECT_NE(getCurrentDirectory(), u"Unknown");
}

TEST(AppIdentityTest, Utf8FieldsDropWholeCharactersAndKeepTheRest)
{
    char field[16];
    // The filler shows how far a copy writes: eight characters and a terminator take bytes 0 to 8,
    // and byte 9 must still be '#'.
    std::memset(field, '#', sizeof field);
    copyToUtf8Field16(field, u"0.01BETA");
    EXPECT_STREQ(field, "0.01BETA");
    EXPECT_EQ(field[9], '#');

    // 14 ASCII bytes and a euro sign (3 bytes) make 17: the euro goes, whole.
    copyToUtf8Field16(field, u"abcdefghijklmn\u20AC");
    EXPECT_STREQ(field, "abcdefghijklmn");
    // 12 + 3 bytes and the terminator fill the 16 exactly, so the euro sign stays.
    copyToUtf8Field16(field, u"abcdefghijkl\u20AC");
    EXPECT_STREQ(field, "abcdefghijkl\xE2\x82\xAC");
    EXPECT_EQ(toWideString(field, 16), u"abcdefghijkl\u20AC");
    // A character beyond the basic plane is four bytes and goes whole, never half a pair.
    copyToUtf8Field16(field, u"abcdefghijkl\U0001F600");
    EXPECT_STREQ(field, "abcdefghijkl");
    // One letter fewer than above: 11 + 4 bytes leave room for the terminator, where 12 + 4 did
    // not.
    copyToUtf8Field16(field, u"abcdefghijk\U0001F600");
    EXPECT_STREQ(field, "abcdefghijk\xF0\x9F\x98\x80");
    EXPECT_EQ(toWideString(field, 16), u"abcdefghijk\U0001F600");

    char name[32];
    // Each character takes two bytes. Of the 31 usable bytes 15 whole characters fill 30, and the
    // last one stays unused.
    copyToUtf8Field32(name, UString(40, u'\u00E9'));
    EXPECT_EQ(std::strlen(name), 30u);
    char wide[256];
    copyToUtf8Field256(wide, UString(300, u'x'));
    EXPECT_EQ(std::strlen(wide), 255u);

    // With no terminator in the array, only the length argument ends the read.
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(toWideString(unterminated, 4), u"abcd");
}

TEST(AppIdentityTest, CopiesFilesAndReportsFailures)
{
    std::string dir = testsupport::makeTempDir("copyfile");
    std::ofstream(dir + "/a.txt") << "first";
    std::ofstream(dir + "/b.txt") << "to be replaced";
    EXPECT_TRUE(copyFile(W(dir + "/a.txt"), W(dir + "/b.txt")));
    std::ifstream in(dir + "/b.txt");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "first");
    // A failed copy must not leave an empty destination behind either.
    EXPECT_FALSE(copyFile(W(dir + "/missing.txt"), W(dir + "/c.txt")));
    EXPECT_FALSE(fileExistsOnDisk(W(dir + "/c.txt")));
}
