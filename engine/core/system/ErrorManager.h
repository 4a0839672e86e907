// The one fatal reporter: every broken invariant of our own ends here, is logged, shown and
// ends the process with status 255 (exit code -1) after copying the log to "crash.KZ5.log".
// Tests install a hook that turns the end into an exception.
#pragma once

#include "engine/core/object/ClassRecord.h"
#include "engine/core/text/UString.h"

#include <functional>
#include <stdexcept>
#include <string>

// Thrown by the test hook in place of ending the process.
struct FatalError : std::runtime_error {
    UString message;
    explicit FatalError(const UString& text) : std::runtime_error(wideToUtf8(text)), message(text) {}
};

class ErrorManager
{
    ZEQ_DECLARE_ROOT_CLASS(ErrorManager);

public:
    ErrorManager();
    virtual ~ErrorManager();

    // Formats, logs, shows and ends the process; never returns.
    [[noreturn]] void error(const UChar* format, ...);

    // Where the fatal path ends. Unset: the process exits. Tests set a hook that throws; it
    // runs right after the message is logged, before anything is shut down.
    using Hook = std::function<void(const UString& message)>;
    static void setTestHook(Hook hook);
    static const Hook& testHook();

    // Installed by the graphics device while it exists: saves the crash screenshot to the
    // given path, leaves full screen and releases the device. Failures must not throw.
    using DeviceHook = std::function<void(const UString& screenshotPath)>;
    static void setDeviceHook(DeviceHook hook);
};

// "crash.KZ5.jpg" in the data folder: the screenshot of the last frame before a fatal error.
UString crashScreenshotPath();
// "crash.KZ5.txt" in the data folder: the report that a fatal signal leaves.
UString crashReportPath();
// Installs the fatal-signal handlers that write the crash report and the log's crash copy;
// called once by the program entry, before the engine starts.
bool installCrashReporter();

// "S_OK" for success codes, else the device error name and the code.
UString hresultToString(long result);

// "Class::method" from a compiler's pretty function signature.
std::string qualifiedFunctionName(const char* prettyFunction);

// Reports through zeq->pErrorManager when it exists, otherwise straight to the end of the
// fatal path (stderr and exit, or the test hook).
[[noreturn]] void zeqFatal(const char* prettyFunction, const char* file, int line, const UString& text);
[[noreturn]] void zeqAssertFailed(const char* statement, const char* prettyFunction, const char* file, int line);
// A statement that failed, with the reason the failing library or check gives.
[[noreturn]] void zeqCallFailed(const UString& reason, const char* statement, const char* prettyFunction,
                                const char* file, int line);
// The end of every fatal path, also when no engine exists.
[[noreturn]] void zeqFatalFinish(const UString& message);

#define ZEQ_ERROR(...) ::zeqFatal(__PRETTY_FUNCTION__, __FILE__, __LINE__, ::formatString(__VA_ARGS__))
#define ZEQ_ASSERT(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond)) ::zeqAssertFailed(#cond, __PRETTY_FUNCTION__, __FILE__, __LINE__);                                \
    } while (0)
// The same with the statement text given, where the reported text must stay exact whatever the
// formatter does to the condition.
#define ZEQ_ASSERT_TEXT(cond, statement)                                                                               \
    do {                                                                                                               \
        if (!(cond)) ::zeqAssertFailed(statement, __PRETTY_FUNCTION__, __FILE__, __LINE__);                            \
    } while (0)
