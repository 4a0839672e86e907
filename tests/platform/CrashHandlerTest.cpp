// Fatal signals leave a crash report with a backtrace and the log's crash copy, and the
// process still dies of the signal.
#include "platform/CrashHandler.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
using testsupport::readBytes;

// A threadsafe death test starts the test binary again and runs the test body from its top, so the
// child would otherwise get a directory of its own. The parent's first call leaves the path in the
// environment, the child inherits it, and both then use the same files.
std::string sharedDir(const std::string& name)
{
    std::string key = "KZ5_TEST_DIR_" + name;
    if (const char* dir = std::getenv(key.c_str())) return dir;
    std::string dir = testsupport::makeTempDir(name);
    setenv(key.c_str(), dir.c_str(), 1);
    return dir;
}

// Volatile twice, for the pointer and for what it points at: the compiler may neither assume the
// null value nor drop the write.
volatile int* volatile nowhere = nullptr;

// Each call needs at least 4096 bytes, so a stack of 8 MiB ends after about 2000 calls. The
// volatile array keeps the frame from being optimised away, and the addition after the call keeps
// the recursion from becoming a loop.
int overflow(int depth)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (depth < 0) return 0; // never: the stack runs out first
    return overflow(depth + 1) + frame[0];
}

// Called only inside the death test statements, so the lowered limit dies with the child and the
// test runner keeps its own.
void noCoreDump()
{
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

// The null write is the fault under test: the undefined-behaviour checker must let it reach the
// signal handler.
__attribute__((no_sanitize("null"))) void crashWith(const std::string& dir, int how)
{
    noCoreDump();
    // The temporary stream closes at the end of this statement, so the log is complete on disk
    // before anything crashes.
    std::ofstream(dir + "/KZ5.log", std::ios::binary) << "\xEF\xBB\xBF\tApplication: test\r\n\tlast words\r\n";
    platform::installCrashHandlers(dir + "/crash.KZ5.txt", "KZ5 crash report");
    platform::setCrashLogFiles(dir + "/KZ5.log", dir + "/crash.KZ5.log");
    // 0, 1 and 2 choose a way to crash; other values are raised as signal numbers. SIGILL, SIGBUS
    // and SIGFPE (4, 7 and 8) don't collide with the first three.
    switch (how) {
    case 0:
        *nowhere = 1;
        break;
    case 1:
        std::abort();
    case 2:
        overflow(0);
        break;
    default:
        std::raise(how);
        break;
    }
}
} // namespace

TEST(CrashHandlerTest, FatalSignalsLeaveReportAndCrashLog)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Row {
        const char* name;
        int how;
        int signal;
        const char* line;
    } rows[] = {
        {"null-write", 0, SIGSEGV, "Signal: SIGSEGV (11)"},     {"abort", 1, SIGABRT, "Signal: SIGABRT (6)"},
        {"stack-overflow", 2, SIGSEGV, "Signal: SIGSEGV (11)"}, {"fpe", SIGFPE, SIGFPE, "Signal: SIGFPE (8)"},
        {"bus", SIGBUS, SIGBUS, "Signal: SIGBUS (7)"},          {"ill", SIGILL, SIGILL, "Signal: SIGILL (4)"},
    };
    // The child for a later row walks through the earlier rows too, skipping their death
    // statements but running their checks. These pass because the shared directories still hold
    // the earlier reports; a failed ASSERT_NE would return before the child's own row.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string dir = sharedDir(std::string("crash-") + row.name);
        EXPECT_EXIT(crashWith(dir, row.how), testing::KilledBySignal(row.signal), "");
        std::string report = readBytes(dir + "/crash.KZ5.txt");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(report.rfind("KZ5 crash report\n", 0), 0u) << report;
        EXPECT_NE(report.find(row.line), std::string::npos) << report;
        size_t trace = report.find("Backtrace:\n");
        ASSERT_NE(trace, std::string::npos) << report;
        // The heading takes 11 characters, so at least 10 more must follow it.
        EXPECT_GT(report.size(), trace + 20) << "no frames: " << report;
        EXPECT_EQ(readBytes(dir + "/crash.KZ5.log"), readBytes(dir + "/KZ5.log"));
    }
}

TEST(CrashHandlerTest, NoCrashLogWithoutAnOpenLog)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string dir = sharedDir("crash-nolog");
    EXPECT_EXIT(
        {
            noCoreDump();
            platform::installCrashHandlers(dir + "/crash.KZ5.txt", "KZ5 crash report");
            platform::setCrashLogFiles(dir + "/KZ5.log", dir + "/crash.KZ5.log");
            platform::clearCrashLogFiles(dir + "/KZ5.log");
            std::raise(SIGSEGV);
        },
        testing::KilledBySignal(SIGSEGV), "");
    EXPECT_NE(readBytes(dir + "/crash.KZ5.txt").find("SIGSEGV"), std::string::npos);
    // Opening a missing file for reading fails, so a stream that isn't good shows that no crash
    // log was made.
    std::ifstream crashLog(dir + "/crash.KZ5.log");
    EXPECT_FALSE(crashLog.good());
}

namespace
{
// Where the exit handler of the test below would leave its mark.
std::string exitHandlerMark;
} // namespace

TEST(CrashHandlerTest, EndingNowFlushesOutputAndRunsNoExitHandler)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string dir = sharedDir("end-now");
    // The file is never closed here: its 8 characters wait in the stdio buffer until something
    // flushes them. The mark's path is a global because atexit takes a plain function, which a
    // lambda with captures can't become.
    EXPECT_EXIT(
        {
            std::FILE* out = std::fopen((dir + "/out.txt").c_str(), "w");
            std::fputs("buffered", out);
            exitHandlerMark = dir + "/handler.txt";
            std::atexit([] { std::ofstream(exitHandlerMark) << "ran"; });
            platform::endProcessNow(255);
        },
        testing::ExitedWithCode(255), "");
    EXPECT_EQ(readBytes(dir + "/out.txt"), "buffered");
    std::ifstream mark(dir + "/handler.txt");
    EXPECT_FALSE(mark.good());
}

TEST(CrashHandlerTest, PlantedLinksAndFifosAreNotWrittenThrough)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string dir = sharedDir("crash-planted");
    std::string victims = sharedDir("crash-planted-victims");
    std::ofstream(victims + "/report", std::ios::binary) << "precious report";
    std::ofstream(victims + "/log", std::ios::binary) << "precious log";
    // create_symlink and mkfifo fail on a name that exists, and each child repeats this setup
    // after its parent, so old entries go first. Removing a symlink leaves its target alone.
    std::filesystem::remove(dir + "/crash.KZ5.txt");
    std::filesystem::remove(dir + "/crash.KZ5.log");
    std::filesystem::create_symlink(victims + "/report", dir + "/crash.KZ5.txt");
    std::filesystem::create_symlink(victims + "/log", dir + "/crash.KZ5.log");
    EXPECT_EXIT(crashWith(dir, 0), testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EQ(readBytes(victims + "/report"), "precious report");
    EXPECT_EQ(readBytes(victims + "/log"), "precious log");

    // A FIFO nobody reads neither stalls the dying process nor gets the report.
    std::filesystem::remove(dir + "/crash.KZ5.txt");
    // Opening a FIFO for writing normally waits for a reader, and none ever comes here.
    ASSERT_EQ(::mkfifo((dir + "/crash.KZ5.txt").c_str(), 0600), 0);
    EXPECT_EXIT(crashWith(dir, 0), testing::KilledBySignal(SIGSEGV), "");
    EXPECT_TRUE(std::filesystem::is_fifo(dir + "/crash.KZ5.txt"));
}

TEST(CrashHandlerTest, ReportAndCrashLogAre0600)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string dir = sharedDir("crash-modes");
    // A log that already exists with wider rights is the harder case: a mode given when opening a
    // file counts only if the file is created.
    std::ofstream(dir + "/crash.KZ5.log") << "an old crash log";
    std::filesystem::permissions(dir + "/crash.KZ5.log", std::filesystem::perms(0644));
    EXPECT_EXIT(crashWith(dir, 1), testing::KilledBySignal(SIGABRT), "");
    for (const char* name : {"/crash.KZ5.txt", "/crash.KZ5.log"})
        EXPECT_EQ(std::filesystem::status(dir + name).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms(0600))
            << name;
}
