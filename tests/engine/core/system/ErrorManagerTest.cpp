// The fatal reporter: message forms, the test hook, and the real end in a child process
// (log lines, crash copy, device step, exit status 255).
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/Logger.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace
{
using testsupport::readBytes;

// A folder shared by a death test's parent and its re-executed child.
std::string sharedDir(const char* name)
{
    // In the "threadsafe" style the child runs the test again from its start and would make a
    // folder of its own. The parent therefore puts the path in the environment, which the child
    // inherits, and both sides get the same folder.
    std::string key = std::string("KZ5_TEST_DIR_") + name;
    if (const char* dir = std::getenv(key.c_str())) return dir;
    std::string dir = testsupport::makeTempDir(name);
    setenv(key.c_str(), dir.c_str(), 1);
    return dir;
}

// The child's side: a real end, not the test hook.
void failForReal(const std::string& dir, bool bWithDevice, bool bDeviceFails)
{
    ErrorManager::setTestHook(nullptr);
    // The logger is installed before the reporter is built, because the reporter's constructor
    // already writes a line. Both are static, so the pointers kept to them stay valid until the
    // process ends.
    static Logger logger(W(dir + "/KZ5.log"));
    setStandaloneLogger(&logger);
    static ErrorManager reporter;
    if (bWithDevice) {
        // The flag is captured by value, since the hook runs later, from within error(). With the
        // flag set, the hook raises a second fatal error while the first is still being handled.
        ErrorManager::setDeviceHook([bDeviceFails](const UString& screenshot) {
            zeqLog(u"device step: %s", extractFileName(screenshot).c_str());
            if (bDeviceFails) ZEQ_ERROR(u"Release failed.");
        });
    }
    // The text goes in as an argument and holds a "%d" of its own; it must come out unchanged,
    // which fails if the finished message is used as a format again.
    reporter.error(u"%s", u"Broke at 100%d");
}

std::string lastLine(const std::string& log)
{
    // The log ends in "\r\n", so end is where the last line's text stops, and the search backwards
    // finds the break before it. For "a\r\nbc\r\n" end is 5, the break is at 1 and the result is
    // "bc". Without an earlier break the line starts at 0.
    size_t end = log.size() >= 2 ? log.size() - 2 : 0;
    size_t start = log.rfind("\r\n", end - 1);
    return log.substr(start == std::string::npos ? 0 : start + 2, end - (start == std::string::npos ? 0 : start + 2));
}
} // namespace

TEST(ErrorManagerTest, ErrorAndAssertionFormsNameFunctionFileAndLine)
{
    // The reported line must be the one right after this, so nothing may be put between the two.
    int line = __LINE__ + 1;
    EXPECT_FATAL(ZEQ_ERROR(u"Bad value %d.", 7),
                 "Error: Bad value 7.\n Function: ErrorManagerTest_ErrorAndAssertionFormsNameFunctionFileAndLine_Test::"
                 "TestBody()\n File: ErrorManagerTest.cpp\n Line: " +
                     std::to_string(line));
    // The assertion message quotes the expression as written, so renaming this variable changes
    // the expected text. The line number is again taken directly above the macro.
    int value = 3;
    line = __LINE__ + 1;
    EXPECT_FATAL(ZEQ_ASSERT(value == 4), "Error: Assertion failed.\n Statement: value == 4\n Function: "
                                         "ErrorManagerTest_ErrorAndAssertionFormsNameFunctionFileAndLine_Test::"
                                         "TestBody()\n File: ErrorManagerTest.cpp\n Line: " +
                                             std::to_string(line));
}

TEST(ErrorManagerTest, TestHookSeesTheMessageAfterItIsLogged)
{
    std::string dir = testsupport::makeTempDir("fatal-hook");
    Logger logger(W(dir + "/KZ5.log"));
    setStandaloneLogger(&logger);
    ErrorManager reporter;
    EXPECT_FATAL(reporter.error(u"Percent %s", u"100%s"), "Percent 100%s");
    // Detached before the local logger goes out of scope, so that no later log call reaches a dead
    // object.
    setStandaloneLogger(nullptr);
    std::string log = readBytes(dir + "/KZ5.log");
    EXPECT_NE(log.find("ErrorManager::ErrorManager(): Starting...\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("ErrorManager::error(): Percent 100%s\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Forced exit."), std::string::npos); // the test goes on
    // The log file is still open: with the hook in place, the closing steps of a real end are not
    // taken.
    EXPECT_NE(logger.pFile, nullptr);
    EXPECT_EQ(reporter.getClass()->name, u"ErrorManager");
}

TEST(ErrorManagerTest, FatalErrorExitsWith255AfterLogAndCrashCopy)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string dir = sharedDir("fatal-exit");
    // Only the child runs failForReal; the parent matches its exit status and error output, then
    // reads the files it left.
    EXPECT_EXIT(failForReal(dir, false, false), testing::ExitedWithCode(255), "Error\nBroke at 100%d");
    std::string log = readBytes(dir + "/KZ5.log");
    EXPECT_NE(log.find("ErrorManager::error(): Broke at 100%d\r\n"), std::string::npos) << log;
    // The text up to the tab is a prefix and is cut off; the rest must be the whole line.
    EXPECT_EQ(lastLine(log).substr(lastLine(log).find('\t') + 1), "ErrorManager::error(): Forced exit.");
    // Being equal to the log, the crash copy must hold the forced-exit line too, not just the
    // message.
    EXPECT_EQ(readBytes(dir + "/crash.KZ5.log"), log);
}

TEST(ErrorManagerTest, DeviceStepRunsBeforeTheEndAndMayItselfFail)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The second round makes the device step itself fail. Each round has its own folder, so the
    // logs and crash copies stay apart.
    for (bool bDeviceFails : {false, true}) {
        std::string dir = sharedDir(bDeviceFails ? "fatal-device-fails" : "fatal-device");
        EXPECT_EXIT(failForReal(dir, true, bDeviceFails), testing::ExitedWithCode(255), "Broke at 100%d");
        std::string log = readBytes(dir + "/KZ5.log");
        size_t message = log.find("ErrorManager::error(): Broke at 100%d");
        size_t device = log.find("device step: crash.KZ5.jpg");
        size_t end = log.find("ErrorManager::error(): Forced exit.");
        ASSERT_NE(device, std::string::npos) << log;
        EXPECT_LT(message, device);
        EXPECT_LT(device, end);
        // The line found is 35 characters long, so the search goes on just behind it; a nested
        // error that ended the process by itself would leave a second one.
        EXPECT_EQ(log.find("Forced exit.", end + 36), std::string::npos) << "ended twice:\n" << log;
        if (bDeviceFails) {
            EXPECT_LT(log.find("Release failed."), end);
        }
        EXPECT_EQ(readBytes(dir + "/crash.KZ5.log"), log);
    }
}

TEST(ErrorManagerTest, NamesTheFunctionWhateverTheCompilerWritesAroundIt)
{
    // The rows cover what a simple cut at a blank or a bracket gets wrong: a '*' or '&' stuck to
    // the name, blanks inside a template return type, and operator(), whose first brackets belong
    // to the name.
    struct Case {
        const char* pretty;
        const char* name;
    };
    // GCC's and clang's forms of one signature differ in where they put the blanks.
    const Case cases[] = {
        {"void Foo::bar(int)", "Foo::bar"},
        {"ZeqBase* findOptionalResource(const UString&)", "findOptionalResource"},
        {"ZeqBase *findOptionalResource(const UString &)", "findOptionalResource"},
        {"const UString &Cls::name() const", "Cls::name"},
        {"int &&Cls::take()", "Cls::take"},
        {"std::vector<int, std::allocator<int> > Cls::list(int)", "Cls::list"},
        {"auto Foo::operator()(int) const", "Foo::operator()"},
        {"Foo::Foo()", "Foo::Foo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qualifiedFunctionName(c.pretty), c.name) << c.pretty;
}

TEST(ErrorManagerTest, NamesResultCodes)
{
    EXPECT_EQ(hresultToString(0), u"S_OK");
    // Success codes are not negative, and 5 stands for those other than 0.
    EXPECT_EQ(hresultToString(5), u"S_OK");
    // The cast through int32_t makes the value negative, -2005530519, as a failure code must be.
    // Cast straight to a 64-bit long it would be 2289436777 and look like success.
    UString failed = hresultToString(static_cast<long>(static_cast<int32_t>(0x88760869u)));
    EXPECT_EQ(failed, u"D3DERR_DEVICENOTRESET (0x88760869)");
}
