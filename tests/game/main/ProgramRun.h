// What the tests of the real program share: a copy of it started as a child process in a home and
// a data folder of its own (empty, as at a first start), its log read back line by line, how it
// stands for a failure's message, the screenshots F9 saved there, and the engine's numbered
// shut-down that every clean run ends with.
#pragma once

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace programrun
{

namespace fs = std::filesystem;

inline std::string programPath()
{
    // ctest names the build folder; run by hand, the test program sits in <build>/tests.
    const char* bin = std::getenv("KZ5_TEST_BINARY_DIR");
    fs::path build = bin ? fs::path(bin) : fs::canonical("/proc/self/exe").parent_path().parent_path();
    return (build / "bin" / "kz5").string();
}

// The settings file of a windowed test configuration.
const char* const WINDOWED = "[ZeqGraphics]\r\nbFullScreen=No\r\n";

// The last `count` lines of a text, each indented for a failure's message.
inline std::string lastLines(const std::string& text, size_t count)
{
    std::vector<std::string> lines;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        from = end + 1;
    }
    std::string out;
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        out += "    " + lines[i] + "\n";
    return out;
}

// A child run of the program in its own folder, with the environment given plus the few inherited
// variables below and, when `settings` is not empty, a settings file already in its data folder.
struct ChildRun {
    fs::path dir;
    pid_t pid = -1;
    int status = -1;
    bool bReaped = false;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

    // `files`: more files put into the data folder before the start, by name. `network`: the network
    // namespace the copy runs in (a path under /proc; empty: this process's).
    ChildRun(const std::string& name, std::map<std::string, std::string> env, std::vector<std::string> args = {},
             std::string program = programPath(), const std::string& settings = "",
             const std::map<std::string, std::string>& files = {}, const std::string& network = "")
    {
        dir = testsupport::makeTempDir(name);
        if (!settings.empty()) testsupport::writeBytes(dataFolder() / "KZ5.cfg", settings);
        for (const auto& [fileName, bytes] : files)
            testsupport::writeBytes(dataFolder() / fileName, bytes);
        env["HOME"] = dir.string();
        env["XDG_DATA_HOME"] = (dir / "data").string();
        // The search path, and in sanitized builds the sanitizers' options and suppressions.
        for (const char* inherited : {"PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (const char* value = std::getenv(inherited)) env.emplace(inherited, value);
        std::vector<std::string> envText;
        for (auto& [k, v] : env)
            envText.push_back(k + "=" + v);
        pid = fork();
        if (pid == 0) {
            if (!network.empty()) {
                const int ns = open(network.c_str(), O_RDONLY | O_CLOEXEC);
                if (ns < 0 || setns(ns, CLONE_NEWNET) != 0) _exit(122);
                close(ns);
            }
            if (chdir(dir.c_str()) != 0) _exit(120);
            int out = open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 2);
            dup2(out, 1);
            std::vector<char*> argv{program.data()};
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            std::vector<char*> envp;
            for (auto& e : envText)
                envp.push_back(e.data());
            envp.push_back(nullptr);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(121);
        }
    }

    ChildRun(const ChildRun&) = delete;
    ChildRun& operator=(const ChildRun&) = delete;

    // A child that a failed test left running goes with it, so that it holds no port afterwards.
    ~ChildRun()
    {
        if (pid <= 0 || bReaped) return;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }

    // Exit status, or -1 after killing a child that did not end in time.
    int wait(double seconds = 60.0)
    {
        auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double>(seconds));
        bReaped = true;
        if (testsupport::waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit)) {
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return code != 0 && onlyLeakTracerFailed() ? 0 : code;
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }

    // Whether the process has ended, looked at and not reaped, so that `wait` and the destructor
    // still reap it; `info` then says how, unless it was reaped already. A wait on a copy stops at
    // its end: its log is then all it will ever write.
    bool hasEnded(siginfo_t& info) const
    {
        return bReaped || (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid);
    }

    bool hasEnded() const
    {
        siginfo_t info{};
        return hasEnded(info);
    }

    fs::path dataFolder() const { return dir / "data" / "Velmoran" / "KZ5" / "0.01BETA"; }
    fs::path logPath() const { return dataFolder() / "KZ5.log"; }

    std::vector<std::string> logLines() const { return testsupport::readLogEntries(logPath()); }

    std::string output() const { return testsupport::readBytes(dir / "stderr.txt"); }

    // For a failure's message: whether the copy still runs, and then how the scheduler sees it and
    // how much processor time it has had, or how it ended; and the ends of its stderr and of its
    // log, stamps and all. So a copy starved of the machine, one stuck waiting and one that died
    // read apart.
    std::string stateReport(size_t stderrLines = 20, size_t logLines = 30) const
    {
        std::string out = "  " + state() + "\n  stderr, its last lines:\n" + lastLines(output(), stderrLines);
        if (!fs::exists(logPath())) return out + "  no log at " + logPath().string() + "\n";
        return out + "  log, its last lines:\n" + lastLines(testsupport::readBytes(logPath()), logLines);
    }

    // The report's first line.
    std::string state() const
    {
        char text[256];
        const double age = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        siginfo_t info{};
        if (hasEnded(info)) {
            const bool bExited = bReaped ? WIFEXITED(status) : info.si_code == CLD_EXITED;
            const int value = bReaped ? (bExited ? WEXITSTATUS(status) : WTERMSIG(status)) : info.si_status;
            if (bExited)
                std::snprintf(text, sizeof text, "exited with status %d; started %.1f s ago", value, age);
            else
                std::snprintf(text, sizeof text, "ended by signal %d (%s); started %.1f s ago", value, strsignal(value),
                              age);
            return text;
        }
        // /proc/<pid>/stat: the state, and the clock ticks in user and system mode, follow the
        // name, which may hold spaces and ends at the last ')'.
        const std::string proc = "/proc/" + std::to_string(pid);
        const std::string stat = testsupport::readBytes(proc + "/stat");
        char scheduled = '?';
        unsigned long user = 0;
        unsigned long system = 0;
        if (const size_t name = stat.rfind(')'); name != std::string::npos)
            std::sscanf(stat.c_str() + name + 1, " %c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &scheduled,
                        &user, &system);
        const std::string wchan = testsupport::readBytes(proc + "/wchan");
        std::snprintf(text, sizeof text, "running for %.1f s: state %c, %.2f s of processor time%s%s", age, scheduled,
                      double(user + system) / double(sysconf(_SC_CLK_TCK)),
                      wchan.empty() || wchan == "0" ? "" : ", in ", wchan == "0" ? "" : wchan.c_str());
        return text;
    }

    // In sanitized builds the leak checker stops every thread at exit. Should its own tracer thread
    // crash doing so (test.sh switches off the one cause seen so far), that says nothing of the
    // program. Any other sanitizer report still fails the run.
    bool onlyLeakTracerFailed() const
    {
        const std::string text = output();
        auto has = [&](const char* s) { return text.find(s) != std::string::npos; };
        return has("LeakSanitizer has encountered a fatal error") &&
               !has("ERROR: LeakSanitizer: detected memory leaks") && !has("ERROR: AddressSanitizer") &&
               !has("runtime error:");
    }
};

inline std::map<std::string, std::string> headless(std::map<std::string, std::string> extra = {})
{
    extra["KZ5_HEADLESS"] = "1";
    return extra;
}

using testsupport::findLine;

inline void expectCleanShutdown(const std::vector<std::string>& lines)
{
    int at = findLine(lines, "Zeq::~Zeq(): Initiating shutdown...");
    ASSERT_GE(at, 0);
    for (int step = 1; step <= 14; ++step) {
        int next = findLine(lines, "Zeq::~Zeq(): " + std::to_string(step) + "...", at + 1);
        ASSERT_GT(next, at) << "step " << step;
        at = next;
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "Zeq::~Zeq(): Done. Clean exit.");
}

// The first entry that holds the text, or -1 when the copy ended or the limit passed without it.
inline int waitForLine(const ChildRun& run, const std::string& text, std::chrono::seconds limit)
{
    int at = -1;
    testsupport::waitUntil(
        [&] {
            // Looked at before the log is read, so that the log read after an end is the whole of it.
            const bool bEnded = run.hasEnded();
            const auto lines = run.logLines();
            for (int i = 0; i < int(lines.size()); ++i)
                if (lines[size_t(i)].find(text) != std::string::npos) {
                    at = i;
                    return true;
                }
            return bEnded;
        },
        limit);
    return at;
}

inline int countLines(const std::vector<std::string>& lines, const std::string& text)
{
    int n = 0;
    for (const std::string& line : lines)
        n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

// The first entry from `from` on that holds the text, or -1.
inline int lineWith(const std::vector<std::string>& lines, const std::string& text, int from = 0)
{
    for (int i = from; i < int(lines.size()); ++i)
        if (lines[size_t(i)].find(text) != std::string::npos) return i;
    return -1;
}

// The sanitized pass's program runs several times slower than the plain one; the guard against a
// hung copy grows with it.
#if defined(__SANITIZE_ADDRESS__)
constexpr double WAVE_RUN_LIMIT = 900.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr double WAVE_RUN_LIMIT = 900.0;
#else
constexpr double WAVE_RUN_LIMIT = 240.0;
#endif
#else
constexpr double WAVE_RUN_LIMIT = 240.0;
#endif

// A script file for KZ5_INPUT_SCRIPT, in a folder of its own.
inline std::string writeScript(const std::string& name, const std::string& text)
{
    const fs::path path = fs::path(testsupport::makeTempDir(name)) / "script.txt";
    testsupport::writeBytes(path.string(), text);
    return path.string();
}

// The first entry from `from` on that is exactly the text, or -1.
inline int exactLine(const std::vector<std::string>& lines, const std::string& text, int from = 0)
{
    for (int i = std::max(from, 0); i < int(lines.size()); ++i)
        if (lines[size_t(i)] == text) return i;
    return -1;
}

// The screenshots F9 saved in a data folder, oldest first, each as rows of 0xRRGGBB from the top.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

inline std::vector<Shot> savedShots(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".bmp") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<Shot> shots;
    for (const fs::path& file : files) {
        const std::string bytes = testsupport::readBytes(file.string());
        if (bytes.size() < 54) continue;
        const auto u32 = [&](size_t at) {
            return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
                   uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
        };
        Shot shot;
        shot.width = int(u32(18));
        shot.height = int(u32(22));
        const size_t stride = (size_t(shot.width) * 3 + 3) & ~size_t(3);
        if (bytes.size() < 54 + stride * size_t(shot.height)) continue;
        shot.pixels.resize(size_t(shot.width) * size_t(shot.height));
        // Bottom row first, B G R.
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                const size_t p = 54 + stride * size_t(shot.height - 1 - y) + size_t(x) * 3;
                shot.pixels[size_t(y) * size_t(shot.width) + size_t(x)] =
                    uint32_t(uint8_t(bytes[p + 2])) << 16 | uint32_t(uint8_t(bytes[p + 1])) << 8 | uint8_t(bytes[p]);
            }
        shots.push_back(std::move(shot));
    }
    return shots;
}

// Pixels of a rectangle (fractions of the frame) that the test accepts.
inline int countPixels(const Shot& shot, float left, float top, float right, float bottom,
                       const std::function<bool(int r, int g, int b)>& accept)
{
    int n = 0;
    for (int y = int(top * float(shot.height)); y < int(bottom * float(shot.height)); ++y)
        for (int x = int(left * float(shot.width)); x < int(right * float(shot.width)); ++x) {
            const uint32_t c = shot.at(x, y);
            n += accept(int(c >> 16), int((c >> 8) & 0xff), int(c & 0xff)) ? 1 : 0;
        }
    return n;
}

} // namespace programrun
