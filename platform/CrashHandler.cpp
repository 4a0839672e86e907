// Fatal-signal handlers. Everything the handler touches is prepared beforehand in static
// buffers; in the handler only open/fstat/fstatat/fchmod/fcntl/read/write/close, backtrace into a
// static array and backtrace_symbols_fd are used.
#include "platform/CrashHandler.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

// Writes a report when one of these signals arrives, then lets the process end by that same
// signal. Installing fills the static path and title, sets up a separate stack and registers
// onCrash, which writes signal, code, address and backtrace and, if that succeeded, copies the
// current log file. Which log that is can change while the handlers are installed: the paths go
// into the slot not in use, and an atomic index then switches to it.
constexpr size_t PATH_CAPACITY = 4096;
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

char reportFile[PATH_CAPACITY];
char reportTitle[256];
// Two slots so that the log files can change while a handler might read them.
struct LogFiles {
    char log[PATH_CAPACITY];
    char crashLog[PATH_CAPACITY];
};
LogFiles logSlots[2];
// The slot the handler reads; -1 means there is no log to copy.
std::atomic<int> currentLogSlot{-1};
std::atomic<bool> handling{false};
struct sigaction previous[sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0]];
bool installed = false;
void* frames[128];
char* alternateStack = nullptr;

// Refuses a text that does not fit instead of cutting it, since a shortened path would name
// another file. The longest accepted is 4095 bytes, leaving one for the terminator.
bool copyInto(char* target, const std::string& text)
{
    if (text.size() >= PATH_CAPACITY) return false;
    std::memcpy(target, text.c_str(), text.size() + 1);
    return true;
}

// Goes on after short writes and interruptions, and gives up quietly on any other error.
void writeText(int fd, const char* text)
{
    size_t n = std::strlen(text);
    while (n > 0) {
        ssize_t w = ::write(fd, text, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        text += w;
        n -= static_cast<size_t>(w);
    }
}

// Collects digits from the lowest up, pads with zeros to minDigits, then reverses them: 0x1f in
// base 16 with 16 digits becomes 000000000000001f. It stands in for printf, which is not
// async-signal-safe.
void writeNumber(int fd, uintptr_t value, int base, int minDigits)
{
    char digits[40];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value % static_cast<uintptr_t>(base)];
        value /= static_cast<uintptr_t>(base);
    } while (value != 0 && n < 39);
    while (n < minDigits && n < 39)
        digits[n++] = '0';
    char text[42];
    int k = 0;
    while (n > 0)
        text[k++] = digits[--n];
    text[k] = '\0';
    writeText(fd, text);
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

// Opens a crash file of the data folder for writing: never through a link, never a FIFO or device
// (which could stall or divert the report), never a file of another user; 0600 in any case.
int openCrashFile(const char* path)
{
    struct stat st;
    if (::fstatat(AT_FDCWD, path, &st, AT_SYMLINK_NOFOLLOW) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()))
        return -1;
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no reader.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) return -1;
    // Checked again on the descriptor, because the path may have come to name something else since
    // the first look.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    // The mode given to open applies only to a file it creates; an existing one keeps its own
    // until this call.
    if ((st.st_mode & 07777) != 0600) ::fchmod(fd, 0600);
    // Non-blocking mode was wanted only for the open, so the writes that follow use ordinary
    // blocking mode.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool copyLog(const char* from, const char* to)
{
    int in = ::open(from, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (in < 0) return false;
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return false;
    }
    // Opening truncates the target, so it comes after the source has been checked: a missing log
    // leaves an earlier crash log as it was.
    int out = openCrashFile(to);
    if (out < 0) {
        ::close(in);
        return false;
    }
    char buffer[4096];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // A write may take fewer bytes than asked, so the rest of the block is offered again from
        // where it stopped.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    ::close(in);
    ::close(out);
    return ok;
}

void onCrash(int signal, siginfo_t* info, void*)
{
    // A second fault while reporting (or on another thread) goes straight to the default end.
    if (handling.exchange(true)) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    int saved = errno;
    bool reported = false;
    int fd = openCrashFile(reportFile);
    if (fd >= 0) {
        writeText(fd, reportTitle);
        writeText(fd, "\nSignal: ");
        writeText(fd, signalName(signal));
        writeText(fd, " (");
        writeNumber(fd, static_cast<uintptr_t>(signal), 10, 1);
        writeText(fd, ")\nCode: ");
        writeNumber(fd, static_cast<uintptr_t>(info ? info->si_code : 0), 10, 1);
        writeText(fd, "\nAddress: 0x");
        writeNumber(fd, reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr), 16, 2 * sizeof(void*));
        writeText(fd, "\nBacktrace:\n");
        int count = ::backtrace(frames, static_cast<int>(sizeof frames / sizeof frames[0]));
        ::backtrace_symbols_fd(frames, count, fd);
        // fsync gives EINVAL on files that cannot be synced, which does not count as a failed
        // report.
        reported = ::fsync(fd) == 0 || errno == EINVAL;
        // close stands first in the condition so that it runs even when fsync has failed.
        reported = ::close(fd) == 0 && reported;
    }
    int slot = currentLogSlot.load();
    // The log is copied only after a completed report, so an earlier crash log is not replaced
    // when no new report goes with it.
    if (reported && slot >= 0) copyLog(logSlots[slot].log, logSlots[slot].crashLog);
    errno = saved;

    // Re-raise under the default action so the process ends as the signal says.
    for (size_t i = 0; i < sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0]; ++i)
        if (CRASH_SIGNALS[i] == signal) ::sigaction(signal, &previous[i], nullptr);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

bool installCrashHandlers(const std::string& reportPath, const std::string& title)
{
    if (!copyInto(reportFile, reportPath)) return false;
    // Titles longer than 255 bytes are cut; the last byte of the static buffer is never written
    // and stays zero.
    std::strncpy(reportTitle, title.c_str(), sizeof reportTitle - 1);
    // The first backtrace loads the unwinder, which must not happen inside the handler.
    ::backtrace(frames, 1);
    // With its own stack the handler can run even when the fault was an overflow of the normal
    // one. It is allocated once and kept for later installs; sigaltstack applies to the calling
    // thread only.
    if (!alternateStack) {
        size_t size = 64 * 1024 + SIGSTKSZ;
        alternateStack = new char[size];
        stack_t stack{};
        stack.ss_sp = alternateStack;
        stack.ss_size = size;
        if (::sigaltstack(&stack, nullptr) != 0) return false;
    }
    struct sigaction action {
    };
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0]; ++i) {
        // A repeated install does not save the old actions again; otherwise onCrash would be
        // recorded as its own predecessor and uninstalling would put it back.
        if (::sigaction(CRASH_SIGNALS[i], &action, installed ? nullptr : &previous[i]) != 0) return false;
    }
    installed = true;
    handling = false;
    return true;
}

// Restores the saved actions but keeps the alternate stack, which the next install uses again.
void uninstallCrashHandlers()
{
    if (!installed) return;
    for (size_t i = 0; i < sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0]; ++i)
        ::sigaction(CRASH_SIGNALS[i], &previous[i], nullptr);
    installed = false;
}

void setCrashLogFiles(const std::string& logPath, const std::string& crashLogPath)
{
    if (logPath.empty()) {
        currentLogSlot = -1;
        return;
    }
    // Picks the slot the handler is not reading: -1 gives 0, 0 gives 1, and 1 gives 0.
    int next = currentLogSlot.load() == 0 ? 1 : 0;
    // If either path is too long the index stays put, so the previous pair remains in force.
    if (!copyInto(logSlots[next].log, logPath) || !copyInto(logSlots[next].crashLog, crashLogPath)) return;
    // Switched only after both paths are complete, so the handler never sees a half-written pair
    // through a new index.
    currentLogSlot = next;
}

// Clears the log only if it is still the current one, so letting go of an old log does not drop a
// newer one set meanwhile.
void clearCrashLogFiles(const std::string& logPath)
{
    int slot = currentLogSlot.load();
    if (slot >= 0 && logPath == logSlots[slot].log) currentLogSlot = -1;
}

void endProcessNow(int status)
{
    // _exit skips exit handlers, static destructors and stdio flushing, so buffered output is
    // written out here first.
    std::fflush(nullptr);
    ::_exit(status);
}

} // namespace platform
