// What a crash leaves behind. Linux has no minidump writer, so the handlers for SIGSEGV,
// SIGBUS, SIGFPE, SIGILL and SIGABRT write a text report (signal, fault address, backtrace)
// and copy the log to its crash copy, using only async-signal-safe calls, then re-raise the
// signal so that the process still dies of it (and dumps core where the system says so).
#pragma once

#include <string>

namespace platform
{

// Installs the handlers on an alternate stack (so a stack overflow is reported too). The
// report goes to `reportPath`, headed by `title`. Returns false when nothing was installed.
bool installCrashHandlers(const std::string& reportPath, const std::string& title);
void uninstallCrashHandlers();

// The log that a crash copies, and where to; set while a log is open.
void setCrashLogFiles(const std::string& logPath, const std::string& crashLogPath);
// Forgets the log files when they are still those of `logPath`.
void clearCrashLogFiles(const std::string& logPath);

// Ends the process at once with `status`, once the C streams are flushed: no exit handlers and no
// destructors of static objects run. After a fatal error the program's state is broken, and
// tearing it down could fault again or report that state as leaked memory.
[[noreturn]] void endProcessNow(int status);

} // namespace platform
