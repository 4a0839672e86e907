// The player's files that cannot be used: damaged settings are kept aside with their bytes before
// a new file is written, the player is told on stderr and in the notices of the first screen, a
// file of 2 GiB or more is refused by its size, what stands in a file's place (a link, a FIFO, a
// folder) is reported and left alone, and a file that cannot be kept aside is never saved over.
#include "engine/core/files/UserDataFile.h"

#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/files/UserFiles.h"
#include "engine/core/system/PlatformUtils.h"
#include "support/TestEngine.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace user_data_file_test
{
namespace fs = std::filesystem;
using testsupport::readBytes;
using testsupport::TestEngine;

const std::string DATA = "/Velmoran/KZ5/0.01BETA/";
// One byte past 2 GiB.
constexpr int64_t HUGE_SIZE = (int64_t(1) << 31) + 1;

// A file of that size that takes no room on the disk.
void makeSparseFile(const std::string& path, int64_t size)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(UserDataFileTest, DamagedSettingsAreKeptAsideToldAndReplaced)
{
    struct Row {
        const char* name;
        std::string bytes;  // "": a sparse file of HUGE_SIZE bytes
        const char* reason; // "": the file is taken as it is
    } rows[] = {
        {"random bytes", std::string("\x9c\x00\x13\xfe[Zeq]=\x01\x80", 11), "a zero byte at offset 1"},
        {"empty", std::string(), "the file is empty"},
        {"text that is no settings", "hello, world\r\n", "line 1 is neither a [section] nor a key=value line"},
        {"not UTF-8", "[Zeq]\r\ndebugLevel=\xff\xfe\r\n", "the text is not UTF-8"},
        {"blank lines only", "\r\n \r\n", "the file holds no settings"},
        {"over 2 GiB", "", "it holds 2147483649 bytes, more than the 1048576 such"},
        {"written by hand", "; mine\r\n[Zeq]\r\ndebugLevel=3\r\n", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const bool bHuge = std::string(r.name) == "over 2 GiB";
        takeUserFileNotices();
        testing::internal::CaptureStderr();
        TestEngine engine("damaged-settings", "", nullptr, [&](const std::string& home) {
            fs::create_directories(home + DATA);
            if (bHuge)
                makeSparseFile(home + DATA + "KZ5.cfg", HUGE_SIZE);
            else
                testsupport::writeBytes(home + DATA + "KZ5.cfg", r.bytes);
        });
        const std::string path = engine.dataFolder + "KZ5.cfg";
        const std::vector<std::string> kept = testsupport::keptDamagedCopies(path);
        const std::vector<UString> notices = takeUserFileNotices();
        if (*r.reason == '\0') {
            EXPECT_TRUE(kept.empty());
            EXPECT_TRUE(notices.empty());
            EXPECT_EQ(engine->pConfig->getInt(u"Zeq", u"debugLevel"), 3);
            engine.shutdown();
            testing::internal::GetCapturedStderr();
            continue;
        }
        // The defaults, and the damaged bytes beside the file, untouched.
        EXPECT_EQ(engine->pConfig->getInt(u"Zeq", u"debugLevel"), 0);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].rfind(path + ".damaged-", 0), 0u) << kept[0];
        struct stat st;
        ASSERT_EQ(::lstat(kept[0].c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        if (bHuge)
            EXPECT_EQ(st.st_size, HUGE_SIZE);
        else
            EXPECT_EQ(readBytes(kept[0]), r.bytes);
        engine.shutdown();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string message = "The settings in '" + path + "' cannot be used (";
        const std::string told =
            "). The file is kept as '" + fs::path(kept[0]).filename().string() + "'; the defaults are in use.";
        EXPECT_TRUE(contains(err, "KZ5: " + message)) << err;
        EXPECT_TRUE(contains(err, r.reason)) << err;
        EXPECT_TRUE(contains(err, told)) << err;
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_TRUE(contains(wideToUtf8(notices[0]), message + r.reason)) << wideToUtf8(notices[0]);
        EXPECT_TRUE(contains(wideToUtf8(notices[0]), told)) << wideToUtf8(notices[0]);
        // The new file was written at shut-down, beside the copy it did not touch.
        EXPECT_TRUE(contains(engine.settingsFile(), "\r\ndebugCode=1\r\n")) << engine.settingsFile();
        EXPECT_EQ(testsupport::keptDamagedCopies(path), kept);
    }
}

TEST(UserDataFileTest, WhatStandsInAFilesPlaceIsReportedNotReadAndLeftAlone)
{
    const std::string dir = testsupport::makeTempDir("refused-user-files");
    testsupport::writeBytes(dir + "/victim", "precious");
    fs::create_symlink(dir + "/victim", dir + "/link.pro");
    ASSERT_EQ(::mkfifo((dir + "/fifo.pro").c_str(), 0600), 0);
    fs::create_directory(dir + "/folder.pro");
    struct Row {
        const char* name;
        UserFileResult result;
        const char* told; // "": nothing is said
    } rows[] = {
        {"link.pro", UserFileResult::REFUSED, "is a symbolic link"},
        {"fifo.pro", UserFileResult::REFUSED, "is a FIFO"},
        {"folder.pro", UserFileResult::REFUSED, "is a folder"},
        {"missing.pro", UserFileResult::MISSING, ""},
    };
    takeUserFileNotices();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string path = dir + "/" + r.name;
        testing::internal::CaptureStderr();
        auto load =
            std::async(std::launch::async, [&] { return loadUserFile(utf8ToWide(path), 1 << 20, u"profiles"); });
        ASSERT_EQ(load.wait_for(std::chrono::seconds(2)), std::future_status::ready) << "blocked";
        EXPECT_EQ(load.get().result, r.result);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::vector<UString> notices = takeUserFileNotices();
        EXPECT_TRUE(testsupport::keptDamagedCopies(path).empty());
        if (*r.told == '\0') {
            EXPECT_EQ(err, "");
            EXPECT_TRUE(notices.empty());
            continue;
        }
        const std::string line = "Ignoring the profiles: '" + path + "' " + r.told + "; the defaults are in use.";
        EXPECT_EQ(err, "KZ5: " + line + "\n");
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(wideToUtf8(notices[0]), line);
    }
    EXPECT_TRUE(fs::is_symlink(dir + "/link.pro"));
    EXPECT_TRUE(fs::is_fifo(dir + "/fifo.pro"));
    EXPECT_TRUE(fs::is_directory(dir + "/folder.pro"));
    EXPECT_EQ(readBytes(dir + "/victim"), "precious");
}

TEST(UserDataFileTest, AFileThatCannotBeKeptAsideIsNeverSavedOver)
{
    // A name so long that no longer name fits the file system: the copy cannot be made.
    const std::string dir = testsupport::makeTempDir("unkept-user-file");
    const std::string path = dir + "/" + std::string(240, 'h') + ".hst";
    testsupport::writeBytes(path, "damaged high scores");
    takeUserFileNotices();
    testing::internal::CaptureStderr();
    keepDamagedUserFile(utf8ToWide(path), u"high scores and game settings", u"the digest does not match");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(contains(err, "KZ5: The high scores and game settings in '" + path +
                                  "' cannot be used (the digest does not match), and the file cannot be kept aside"))
        << err;
    EXPECT_TRUE(contains(err, "it stays as it is and is not saved over; the defaults are in use.")) << err;
    EXPECT_EQ(takeUserFileNotices().size(), 1u);
    EXPECT_TRUE(isUserFileHeld(utf8ToWide(path)));
    EXPECT_FALSE(writeUserFile(utf8ToWide(path), "new", 3));
    EXPECT_EQ(readBytes(path), "damaged high scores");
    EXPECT_EQ(fs::directory_iterator(dir)->path().string(), path) << "nothing else in the folder";
}

} // namespace user_data_file_test
