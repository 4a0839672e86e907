// The fatal reporter.
#include "engine/core/system/ErrorManager.h"

#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/Logger.h"
#include "engine/core/system/PlatformUtils.h"
#include "engine/core/system/ZeqServices.h"
#include "platform/CrashHandler.h"
#include "platform/GfxDevice.h"
#include "platform/MessageBox.h"

#include <cstdio>

namespace
{
// Turns a fatal error into one message for the log and the player, then ends the process.
// zeqFatal() and zeqCallFailed() build the message and give it to the error manager, whose error()
// logs it, calls the test hook, runs the device hook and shows the box; without a manager
// zeqFatalFinish() does a shorter form of this with no device step. Two shared flags,
// bInDeviceStep and bEnding, tell both paths that an error arose while another was being reported.
ErrorManager::Hook& hookSlot()
{
    static ErrorManager::Hook hook;
    return hook;
}

// A static inside the function is built at first use, so a hook can be set whatever order the
// program's static objects are built in.
ErrorManager::DeviceHook& deviceHookSlot()
{
    static ErrorManager::DeviceHook hook;
    return hook;
}

// Set while the reporter runs its device step: a fatal error raised there (a device that fails
// while being released) abandons that step instead of starting the report over.
bool bInDeviceStep = false;
// Set once the reporter has begun ending the process: anything fatal after that just ends it.
bool bEnding = false;
// Carries no message, because the text is logged before this is thrown.
struct AbandonDeviceStep {
};

void logAsReporter(const UString& text)
{
    // The text is passed as an argument, not as the format, so a percent sign in it prints as it
    // is.
    zeqLog(u"%s(): %s", u"ErrorManager::error", text.c_str());
}

[[noreturn]] void endProcess()
{
    // Logged before the crash copy is made, so that the copy can include this line.
    logAsReporter(u"Forced exit.");
    if (Logger* logger = currentLogger()) logger->makeCrashCopy();
    platform::endProcessNow(255);
}
} // namespace

ErrorManager::ErrorManager()
{
    ZEQ_LOG(u"Starting...");
}

ErrorManager::~ErrorManager() = default;

ZEQ_REGISTER_CLASS_NO_FACTORY(ErrorManager, ErrorManager);

void ErrorManager::setTestHook(Hook hook)
{
    // An empty hook switches the step off, since the reporter tests the slot before calling it.
    hookSlot() = std::move(hook);
}

const ErrorManager::Hook& ErrorManager::testHook()
{
    return hookSlot();
}

void ErrorManager::setDeviceHook(DeviceHook hook)
{
    deviceHookSlot() = std::move(hook);
}

UString crashScreenshotPath()
{
    // With the tag "KZ5" the file is "crash.KZ5.jpg" in the user data folder.
    return getUserDataFolder() + u"crash." + getGameName() + u".jpg";
}

UString crashReportPath()
{
    return getUserDataFolder() + u"crash." + getGameName() + u".txt";
}

bool installCrashReporter()
{
    // The path is built at installation, not at the crash, and asking for the folder creates it
    // when it is missing.
    return platform::installCrashHandlers(wideToUtf8(crashReportPath()),
                                          wideToUtf8(getVersionString() + u" crash report"));
}

void ErrorManager::error(const UChar* format, ...)
{
    va_list args;
    va_start(args, format);
    UString message = formatStringV(format, args);
    va_end(args);
    // Logging comes before the flags are tested, so an error raised during a report still leaves
    // its text in the log.
    logAsReporter(message);
    // This test must precede the one for bEnding: both flags are set during the device step, and
    // ending the process here would lose the message box of the first error.
    if (bInDeviceStep) throw AbandonDeviceStep();
    if (bEnding) endProcess();
    // The hook runs before any state changes, so one that leaves by throwing lets a later error be
    // reported in full.
    if (hookSlot()) hookSlot()(message);
    bEnding = true;
    if (zeq) zeq->bShuttingDown = true;
    if (deviceHookSlot()) {
        bInDeviceStep = true;
        try {
            deviceHookSlot()(crashScreenshotPath());
        } catch (...) {
            // The box and the crash log matter more than the screenshot and the device.
        }
        // Reached whether the hook returned or threw; from here on another fatal error finds only
        // bEnding set and ends the process without a second box.
        bInDeviceStep = false;
    }
    platform::showSystemCursor();
    platform::showErrorMessage("Error", wideToUtf8(message));
    endProcess();
}

UString hresultToString(long result)
{
    // Every value from 0 up counts as success, so 1 also gives "S_OK". A failure such as
    // -2147467259, if it has no name, gives "E_FAIL (0x80004005)".
    if (result >= 0) return u"S_OK";
    const char* name = gfxResultName(static_cast<GfxResult>(result));
    UString text = utf8ToWide(name ? name : "E_FAIL");
    return formatString(u"%s (0x%08x)", text.c_str(), static_cast<unsigned>(result));
}

// Reduces a compiler's function signature to the qualified name: "std::map<int, int> A::b(int)" is
// cut to "std::map<int, int> A::b", and the last blank outside angle brackets then leaves "A::b".
std::string qualifiedFunctionName(const char* pretty)
{
    std::string s = pretty ? pretty : "";
    // Cut the parameter list: the first '(' at template depth 0 that follows the name.
    int depth = 0;
    size_t paren = std::string::npos;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (c == '(' && depth == 0) {
            // "operator()" keeps its own parentheses.
            if (i >= 8 && s.compare(i - 8, 8, "operator") == 0 && i + 1 < s.size() && s[i + 1] == ')') {
                // Steps over the ')' so that the next '(' ends the name: "void A::operator()(int)"
                // gives "A::operator()".
                ++i;
                continue;
            }
            paren = i;
            break;
        }
    }
    // Text without a parameter list is kept whole; a null signature has become an empty string and
    // stays empty.
    if (paren != std::string::npos) s = s.substr(0, paren);
    // Drop the return type: the name starts after the last blank at template depth 0.
    depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        else if (c == ' ' && depth == 0)
            start = i + 1;
    }
    // Clang writes a returned pointer or reference against the name ("ZeqBase *find(...)").
    while (start < s.size() && (s[start] == '*' || s[start] == '&'))
        ++start;
    return s.substr(start);
}

void zeqFatal(const char* prettyFunction, const char* file, int line, const UString& text)
{
    UString function = utf8ToWide(qualifiedFunctionName(prettyFunction));
    UString fileName = extractFileName(utf8ToWide(file));
    UString message = formatString(u"Error: %s\n Function: %s()\n File: %s\n Line: %d", text.c_str(), function.c_str(),
                                   fileName.c_str(), line);
    if (zeq && zeq->pErrorManager) zeq->pErrorManager->error(u"%s", message.c_str());
    // Reached only without an error manager, because error() ends the process or throws.
    zeqFatalFinish(message);
}

void zeqAssertFailed(const char* statement, const char* prettyFunction, const char* file, int line)
{
    zeqCallFailed(u"Assertion failed.", statement, prettyFunction, file, line);
}

void zeqCallFailed(const UString& reason, const char* statement, const char* prettyFunction, const char* file, int line)
{
    UString function = utf8ToWide(qualifiedFunctionName(prettyFunction));
    UString fileName = extractFileName(utf8ToWide(file));
    UString stmt = utf8ToWide(statement);
    UString message = formatString(u"Error: %s\n Statement: %s\n Function: %s()\n File: %s\n Line: %d", reason.c_str(),
                                   stmt.c_str(), function.c_str(), fileName.c_str(), line);
    if (zeq && zeq->pErrorManager) zeq->pErrorManager->error(u"%s", message.c_str());
    zeqFatalFinish(message);
}

void zeqFatalFinish(const UString& message)
{
    // The same order as in error(): log, abandon a running device step, otherwise end the process
    // at once.
    if (bInDeviceStep || bEnding) {
        logAsReporter(message);
        if (bInDeviceStep) throw AbandonDeviceStep();
        endProcess();
    }
    if (hookSlot()) hookSlot()(message);
    bEnding = true;
    platform::showErrorMessage("Error", wideToUtf8(message));
    endProcess();
}
