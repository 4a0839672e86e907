// The data folder's safe opens: planted links are not followed, FIFOs never stall, what is
// created is private, folders open to others are tightened or refused, and leftovers of
// interrupted saves are cleared.
#include "platform/PrivateFile.h"
#include "platform/FileSystem.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using testsupport::readBytes;

// Uses lstat, so a link would report its own mode and not its target's. The mask keeps the
// permission bits along with setuid, setgid and sticky. A missing path gives -1, which equals no
// real mode, so a mode check also fails when the file is not there.
int modeOf(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// Truncates what is already there. The temporary stream is destroyed at the end of the statement,
// so the bytes are written out before the caller's next line. A new file's mode depends on the
// umask, which is why tests that need a certain mode call chmod afterwards.
void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Runs `open` on another thread. When it has not come back within two seconds it is stuck on the
// FIFO: the FIFO's other end is opened to release it and the test fails instead of hanging.
platform::OpenedFile withWatchdog(const std::string& fifo, std::function<platform::OpenedFile()> open)
{
    // The explicit async policy forces a real thread. A deferred task would not start until get(),
    // and wait_for could never report it ready.
    auto result = std::async(std::launch::async, std::move(open));
    if (result.wait_for(std::chrono::seconds(2)) == std::future_status::ready) return result.get();
    ADD_FAILURE() << "opening " << fifo << " blocked";
    // On Linux, opening a FIFO with O_RDWR succeeds with no peer and counts as reader and writer
    // at once, so it releases an open stuck in either direction.
    int other = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    // The stuck open has to return before `other` is closed, since it is this descriptor that lets
    // it finish.
    platform::OpenedFile opened = result.get();
    if (other >= 0) ::close(other);
    return opened;
}

// Also called on results of refused opens. Setting fd to -1 keeps the struct from naming a number
// the system may hand out again.
void closeIfOpen(platform::OpenedFile& file)
{
    platform::closeOpenedFile(file.fd);
    file.fd = -1;
}
} // namespace

TEST(PrivateFileTest, APlantedLinkIsNeitherFollowedNorReplaced)
{
    std::string dir = testsupport::makeTempDir("planted-link");
    std::string victim = dir + "/victim.txt";
    writeText(victim, "precious");
    std::string link = dir + "/KZ5.log";
    fs::create_symlink(victim, link);

    // bRefused is checked apart from ok(): the open has to be turned down for what stands at the
    // path, not merely fail.
    platform::OpenedFile created = platform::createPrivateFile(link);
    EXPECT_FALSE(created.ok());
    EXPECT_TRUE(created.bRefused);
    EXPECT_NE(created.error.find("symbolic link"), std::string::npos) << created.error;

    std::string error;
    // An atomic write that renamed over the link would leave the victim's bytes alone but lose the
    // link. That is why both the bytes and is_symlink are checked further down.
    EXPECT_FALSE(platform::writeFileAtomically(link, "x", 1, &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;

    platform::OpenedFile read = platform::openRegularFileForReading(link, true);
    EXPECT_FALSE(read.ok());
    EXPECT_TRUE(read.bRefused);
    // Shipped data may be a link; outside the data folder it is followed.
    platform::OpenedFile shipped = platform::openRegularFileForReading(link, false);
    EXPECT_TRUE(shipped.ok()) << shipped.error;
    closeIfOpen(shipped);

    EXPECT_EQ(readBytes(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(link));
    // Source and link target are the same file here, so a copy that wrote through the link would
    // truncate its own source. The byte check that follows would show it.
    EXPECT_FALSE(platform::copyFileAtomically(victim, link, &error));
    EXPECT_EQ(readBytes(victim), "precious");
}

TEST(PrivateFileTest, AFifoIsRefusedWithoutWaiting)
{
    std::string dir = testsupport::makeTempDir("fifo");
    std::string fifo = dir + "/KZ5.cfg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // Nobody holds the other end of the FIFO, so a plain blocking open for reading would wait for
    // a writer. Both the private and the shipped-data way of reading have to avoid that.
    for (bool bPrivate : {true, false}) {
        platform::OpenedFile read =
            withWatchdog(fifo, [&] { return platform::openRegularFileForReading(fifo, bPrivate); });
        EXPECT_FALSE(read.ok());
        EXPECT_TRUE(read.bRefused);
        closeIfOpen(read);
    }
    platform::OpenedFile written = withWatchdog(fifo, [&] { return platform::createPrivateFile(fifo); });
    EXPECT_FALSE(written.ok());
    EXPECT_TRUE(written.bRefused);
    closeIfOpen(written);

    std::string error;
    EXPECT_FALSE(platform::writeFileAtomically(fifo, "x", 1, &error));
    // Still a FIFO means the atomic write did not rename a regular file over it.
    EXPECT_TRUE(fs::is_fifo(fifo));
    // A device is no regular file either.
    platform::OpenedFile device = platform::openRegularFileForReading("/dev/null", false);
    EXPECT_TRUE(device.bRefused);
    EXPECT_NE(device.error.find("device"), std::string::npos) << device.error;
}

TEST(PrivateFileTest, CreatedAndRewrittenFilesAre0600)
{
    std::string dir = testsupport::makeTempDir("modes");
    platform::OpenedFile fresh = platform::createPrivateFile(dir + "/KZ5.log");
    ASSERT_TRUE(fresh.ok()) << fresh.error;
    closeIfOpen(fresh);
    EXPECT_EQ(modeOf(dir + "/KZ5.log"), 0600);

    // The existing file starts with content and mode 0644, so the checks below show that
    // createPrivateFile both empties it and tightens it to 0600.
    writeText(dir + "/old.log", "old");
    ::chmod((dir + "/old.log").c_str(), 0644);
    platform::OpenedFile old = platform::createPrivateFile(dir + "/old.log");
    ASSERT_TRUE(old.ok()) << old.error;
    closeIfOpen(old);
    EXPECT_EQ(modeOf(dir + "/old.log"), 0600);
    EXPECT_EQ(readBytes(dir + "/old.log"), "");

    std::string error;
    ASSERT_TRUE(platform::writeFileAtomically(dir + "/KZ5.cfg", "a=1", 3, &error)) << error;
    EXPECT_EQ(modeOf(dir + "/KZ5.cfg"), 0600);
}

TEST(PrivateFileTest, FoldersOpenToOthersAreTightenedWhenOursAndRefusedOtherwise)
{
    std::string dir = testsupport::makeTempDir("folder-states");
    // The folder does not exist yet: the call creates it with mode 0700 and reports PRIVATE, as
    // nothing had to be tightened.
    EXPECT_EQ(platform::securePrivateFolder(dir + "/new"), platform::FolderState::PRIVATE);
    EXPECT_EQ(modeOf(dir + "/new"), 0700);

    fs::create_directory(dir + "/open");
    ::chmod((dir + "/open").c_str(), 0777);
    EXPECT_EQ(platform::securePrivateFolder(dir + "/open"), platform::FolderState::TIGHTENED);
    EXPECT_EQ(modeOf(dir + "/open"), 0700);
    // TIGHTENED tells of a change made by that very call. The first call took the folder from 0777
    // to 0700, so the second finds nothing to do and reports PRIVATE.
    EXPECT_EQ(platform::securePrivateFolder(dir + "/open"), platform::FolderState::PRIVATE);

    // Read-only only shows for a user the system holds to modes; a path under a file shows for all.
    writeText(dir + "/file", "x");
    EXPECT_EQ(platform::securePrivateFolder(dir + "/file/below"), platform::FolderState::UNAVAILABLE);
    EXPECT_EQ(platform::securePrivateFolder(dir + "/file"), platform::FolderState::UNAVAILABLE);

    // GTEST_SKIP returns from the test, so the checks that need no root have to stand above this
    // line.
    if (::geteuid() != 0) GTEST_SKIP() << "handing a folder to another user needs root";
    std::string foreign = dir + "/foreign";
    fs::create_directory(foreign);
    ASSERT_EQ(::chown(foreign.c_str(), 4242, 4242), 0);
    ::chmod(foreign.c_str(), 0777);
    EXPECT_EQ(platform::securePrivateFolder(foreign), platform::FolderState::FOREIGN);
    EXPECT_EQ(modeOf(foreign), 0777) << "someone else's folder is left as it is";
    EXPECT_FALSE(platform::isTrustedFolder(foreign));
    // With mode 0777 the system itself would allow a file to be created here, so the refusal has
    // to come from the folder's owner being someone else.
    platform::OpenedFile refused = platform::createPrivateFile(foreign + "/KZ5.log");
    EXPECT_TRUE(refused.bRefused);
    EXPECT_FALSE(fs::exists(foreign + "/KZ5.log"));
    std::string error;
    EXPECT_FALSE(platform::writeFileAtomically(foreign + "/KZ5.cfg", "x", 1, &error));
    EXPECT_FALSE(fs::exists(foreign + "/KZ5.cfg"));

    // A file of another user in our own folder is neither read as ours nor truncated.
    writeText(dir + "/theirs.cfg", "their settings");
    ASSERT_EQ(::chown((dir + "/theirs.cfg").c_str(), 4242, 4242), 0);
    EXPECT_TRUE(platform::openRegularFileForReading(dir + "/theirs.cfg", true).bRefused);
    EXPECT_TRUE(platform::createPrivateFile(dir + "/theirs.cfg").bRefused);
    EXPECT_EQ(readBytes(dir + "/theirs.cfg"), "their settings");
}

TEST(PrivateFileTest, TidyingRemovesLeftoverTemporaryFilesOfWrittenNamesOnlyAndTightensTheRest)
{
    std::string dir = testsupport::makeTempDir("tidy");
    auto isWrittenName = [](std::string_view name) {
        return name == "KZ5.cfg" || name == "KZ5.hst" || name == "Pilot.W0000abcd" || name == "Pilot";
    };
    // A name is removed only when it is a written name, a dot and exactly six letters or digits.
    // "Pilot.000000" goes because "Pilot" is written; "Pilot.W0000abcd" stays because nine
    // characters follow the dot; "KZ5.cfg.a1B2c3.Ab12Cd" stays because "KZ5.cfg.a1B2c3" is not a
    // written name.
    struct Row {
        const char* name;
        bool bRemoved;
    } rows[] = {
        {"KZ5.cfg.a1B2c3", true},
        {"KZ5.hst.ZZZZZZ", true},
        {"Pilot.W0000abcd.q9Q9q9", true},
        {"Pilot.000000", true},
        {"KZ5.cfg", false},
        {"KZ5.log", false},
        {"crash.KZ5.log", false},
        {"Pilot.W0000abcd", false},
        {"KZ5.cfg.a1B2c", false},
        {"KZ5.cfg.a1B2c3d", false},
        {"KZ5.cfg.a1-2c3", false},
        {"cfg.a1B2c3", false},
        {"KZ5 2026-12-12 17.25.21 1.500.bmp", false},
        // The user's own files, named like temporaries of files the folder's owner never writes.
        {"notes.txt.before", false},
        {"KZ5.log.a1B2c3", false},
        {"KZ5.cfg.a1B2c3.Ab12Cd", false},
        {".a1B2c3", false},
    };
    for (const Row& r : rows) {
        writeText(dir + "/" + r.name, "x");
        ::chmod((dir + "/" + r.name).c_str(), 0644);
    }
    fs::create_directory(dir + "/sub.folder.abcdef");
    // Matches the temporary pattern in full, but is a folder: it has to survive and is not
    // counted.
    fs::create_directory(dir + "/KZ5.cfg.Zz9Zz9");
    // The count covers removed files only, the four rows marked true, and not the files whose mode
    // was tightened.
    EXPECT_EQ(platform::tidyPrivateFolder(dir, isWrittenName), 4);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(fs::exists(dir + "/" + r.name), !r.bRemoved);
        if (!r.bRemoved) {
            EXPECT_EQ(modeOf(dir + "/" + r.name), 0600);
        }
    }
    EXPECT_TRUE(fs::is_directory(dir + "/sub.folder.abcdef"));
    EXPECT_TRUE(fs::is_directory(dir + "/KZ5.cfg.Zz9Zz9"));
}

TEST(PrivateFileTest, WholeReadsTellAFileFromWhatStandsInItsPlace)
{
    std::string dir = testsupport::makeTempDir("whole-reads");
    writeText(dir + "/victim", "precious");
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end. It counts two raw bytes, a space and seven letters.
    writeText(dir + "/KZ5.pro", std::string("\x00\xFF garbage", 10));
    fs::create_symlink(dir + "/victim", dir + "/link.pro");
    ASSERT_EQ(::mkfifo((dir + "/fifo.pro").c_str(), 0600), 0);
    fs::create_directory(dir + "/folder.pro");
    // 2 GiB and one byte that take no room on the disk: only the size may be looked at.
    {
        int fd = ::open((dir + "/huge.pro").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // 2^31 + 1 = 2147483649 does not fit a signed 32-bit integer, so the size has to be
        // carried in a wider type to appear correctly in the expected error. The shift needs
        // int64_t for the same reason.
        ASSERT_EQ(::ftruncate(fd, (int64_t(1) << 31) + 1), 0);
        ::close(fd);
    }
    // `error` is searched for as a part of the message. The empty text of the READ row is found in
    // every string, so that row checks only state and bytes.
    struct Row {
        const char* name;
        platform::ReadState state;
        const char* error;
    } rows[] = {
        {"KZ5.pro", platform::ReadState::READ, ""},
        {"missing.pro", platform::ReadState::MISSING, "cannot be opened"},
        {"link.pro", platform::ReadState::REFUSED, "is a symbolic link"},
        {"fifo.pro", platform::ReadState::REFUSED, "is a FIFO"},
        {"folder.pro", platform::ReadState::REFUSED, "is a folder"},
        {"huge.pro", platform::ReadState::TOO_LARGE, "holds 2147483649 bytes, more than 4096"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::string path = dir + "/" + r.name;
        // Read on another thread so that a read stuck on the FIFO row shows as a timeout.
        auto read = std::async(std::launch::async, [&] { return platform::readPrivateFile(path, 4096); });
        ASSERT_EQ(read.wait_for(std::chrono::seconds(2)), std::future_status::ready) << "blocked";
        platform::FileContents contents = read.get();
        EXPECT_EQ(contents.state, r.state);
        EXPECT_NE(contents.error.find(r.error), std::string::npos) << contents.error;
        if (r.state == platform::ReadState::READ)
            EXPECT_EQ(std::string(contents.bytes.begin(), contents.bytes.end()), std::string("\x00\xFF garbage", 10));
        else
            EXPECT_TRUE(contents.bytes.empty());
    }
    EXPECT_EQ(readBytes(dir + "/victim"), "precious");
}

TEST(PrivateFileTest, ADamagedFileIsMovedAsideWithItsBytesAndNoCopyIsReplaced)
{
    std::string dir = testsupport::makeTempDir("keep-damaged");
    const std::string path = dir + "/KZ5.pro";
    // Five damaged versions within one second (one stamp): each gets a name of its own, and only
    // the newest three stay.
    for (int version = 1; version <= 5; ++version) {
        // Each round has to write the file anew, because keepDamagedFile moved the last one away.
        writeText(path, "damaged " + std::to_string(version));
        ::chmod(path.c_str(), 0644);
        std::string error;
        const std::string kept = platform::keepDamagedFile(path, "20261213T111500Z", 3, &error);
        ASSERT_FALSE(kept.empty()) << error;
        // Version 1 gets the bare stamp, version 2 "-2", version 5 "-5". With three copies kept,
        // the bare name is free again before the fifth round, yet it must not be reused, or the
        // newest copy would sort as the oldest.
        EXPECT_EQ(kept, path + ".damaged-20261213T111500Z" + (version > 1 ? "-" + std::to_string(version) : ""));
        EXPECT_EQ(readBytes(kept), "damaged " + std::to_string(version));
        EXPECT_EQ(modeOf(kept), 0600);
        EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_EQ(testsupport::keptDamagedCopies(path),
              (std::vector<std::string>{path + ".damaged-20261213T111500Z-3", path + ".damaged-20261213T111500Z-4",
                                        path + ".damaged-20261213T111500Z-5"}));
    // A later stamp sorts after them: the oldest goes. Another file's copies are not counted.
    writeText(dir + "/KZ5.hst.damaged-20200101T000000Z", "other file");
    writeText(path, "damaged 6");
    std::string error;
    EXPECT_EQ(platform::keepDamagedFile(path, "20261213T111501Z", 3, &error), path + ".damaged-20261213T111501Z");
    // The copies are listed oldest first. Before the call they were -3, -4 and -5 of the first
    // stamp; the new one makes four, so -3 goes and -4 leads.
    EXPECT_EQ(testsupport::keptDamagedCopies(path).front(), path + ".damaged-20261213T111500Z-4");
    EXPECT_EQ(readBytes(dir + "/KZ5.hst.damaged-20200101T000000Z"), "other file");
    // Only a regular file is moved: a link stays where it is, and so does its target.
    writeText(dir + "/victim", "precious");
    fs::create_symlink(dir + "/victim", path);
    // An empty result means nothing was moved, with the reason in `error`.
    EXPECT_EQ(platform::keepDamagedFile(path, "20261213T111502Z", 3, &error), "");
    EXPECT_NE(error.find("is a symbolic link"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(readBytes(dir + "/victim"), "precious");
}
