// Atomic replacement of files and private folder creation.
#include "platform/FileSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
using testsupport::readBytes;
// Counts the direct entries of a folder. A subfolder counts as one and is not descended into, so a
// stray temporary file next to the target raises the number.
size_t entriesIn(const std::string& dir)
{
    size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}
} // namespace

TEST(FileSystemTest, ReplacesFileWhole)
{
    std::string dir = testsupport::makeTempDir("atomic");
    std::string path = dir + "/profile.pro";
    // The old text is longer than the 9 new bytes, so a write that did not cut the file would
    // leave a tail for the comparison to find. The unnamed stream closes at the end of the
    // statement, which puts the data on disk before the call under test.
    std::ofstream(path) << "old profile data, longer than the new";
    // The length is given because the literal holds a zero byte: 3 + 1 + 5 = 9. Without it the
    // string would end after "new".
    std::string fresh("new\0bytes", 9);
    std::string error;
    EXPECT_TRUE(platform::writeFileAtomically(path, fresh.data(), fresh.size(), &error)) << error;
    EXPECT_EQ(readBytes(path), fresh);
    EXPECT_EQ(entriesIn(dir), 1u); // no temporary file left behind
}

TEST(FileSystemTest, FailedWriteKeepsOldFileAndSaysWhy)
{
    std::string dir = testsupport::makeTempDir("atomic-fail");
    std::string error;
    EXPECT_FALSE(platform::writeFileAtomically(dir + "/missing/x.cfg", "a", 1, &error));
    EXPECT_NE(error.find("missing/x.cfg"), std::string::npos) << error;

    // A folder in the way of the rename: the write fails and nothing is left behind.
    std::filesystem::create_directory(dir + "/taken");
    std::ofstream(dir + "/taken/keep") << "k";
    // Emptied so that the check below cannot pass on the message of the first failure.
    error.clear();
    EXPECT_FALSE(platform::writeFileAtomically(dir + "/taken", "abc", 3, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readBytes(dir + "/taken/keep"), "k");
    // The one entry is "taken" itself; "keep" lies a level deeper. A temporary file or a newly
    // made "missing" folder would make it 2.
    EXPECT_EQ(entriesIn(dir), 1u);
}

TEST(FileSystemTest, RenamesOverAFileButNeverOverSomethingElse)
{
    std::string dir = testsupport::makeTempDir("rename-over");
    std::ofstream(dir + "/part") << "the part";
    std::ofstream(dir + "/older") << "an older part";
    std::string error;
    EXPECT_TRUE(platform::renameFileOver(dir + "/part", dir + "/older", &error)) << error;
    EXPECT_EQ(readBytes(dir + "/older"), "the part");
    EXPECT_FALSE(std::filesystem::exists(dir + "/part"));

    // A folder, a link or nothing to rename: both names stay as they were, and the error says why.
    std::filesystem::create_directory(dir + "/folder");
    // The link points at "older", the very file the second row tries to move onto it.
    std::filesystem::create_symlink(dir + "/older", dir + "/link");
    const struct {
        const char* from;
        const char* to;
    } refused[] = {{"/older", "/folder"}, {"/older", "/link"}, {"/missing", "/new"}};
    for (const auto& row : refused) {
        error.clear();
        EXPECT_FALSE(platform::renameFileOver(dir + row.from, dir + row.to, &error)) << row.to;
        EXPECT_FALSE(error.empty()) << row.to;
        EXPECT_EQ(readBytes(dir + "/older"), "the part") << row.to;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/folder"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir + "/link"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/new"));
}

TEST(FileSystemTest, CreatesPrivateFoldersOnly)
{
    std::string dir = testsupport::makeTempDir("folders");
    EXPECT_TRUE(platform::createPrivateFolder(dir + "/a"));
    // The mask also keeps the set-id and sticky bits, so the mode must be exactly 0700.
    EXPECT_EQ(std::filesystem::status(dir + "/a").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    // A folder that already exists counts as success, while a file of that name does not.
    EXPECT_TRUE(platform::createPrivateFolder(dir + "/a"));
    std::ofstream(dir + "/file") << "x";
    EXPECT_FALSE(platform::createPrivateFolder(dir + "/file"));
    // Only the last part of a path is created, so a missing parent is a failure.
    EXPECT_FALSE(platform::createPrivateFolder(dir + "/no/parent"));
    EXPECT_FALSE(platform::createPrivateFolder(""));
    EXPECT_TRUE(platform::isRegularFile(dir + "/file"));
    EXPECT_FALSE(platform::isRegularFile(dir + "/a"));
}
