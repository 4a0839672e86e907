// Web addresses and documents handed to xdg-open.
#include "platform/WebBrowser.h"

#include "platform/FileSystem.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <thread>

// Vets an address, judges whether the desktop's opener could show it, and starts that opener. The
// judgement and the launch both begin with isOpenableWebAddress, so they refuse the same
// addresses. The judgement takes PATH, BROWSER and the desktop name from an OpenerEnvironment,
// which the one-argument overload fills from the process environment. The launch does not ask for
// the judgement first: its true result means a process was started, not that a page appeared.
extern char** environ;

namespace platform
{

bool isOpenableWebAddress(const std::string& address)
{
    auto startsWith = [&](const char* prefix) { return address.rfind(prefix, 0) == 0; };
    if (startsWith("http://") || startsWith("https://")) {
        for (unsigned char c : address) {
            // The unsigned type matters: a UTF-8 byte such as 0xC3 would be negative in a signed
            // char and be refused as a control character.
            if (c <= 0x20 || c == 0x7F) return false;
        }
        return true;
    }
    // A path beginning with "/" can never pass for an option of the opener.
    if (!startsWith("/")) return false;
    for (unsigned char c : address) {
        // A space (0x20) passes here, unlike in a web address, because file names may contain one.
        if (c < 0x20 || c == 0x7F) return false;
    }
    return isRegularFile(address);
}

namespace
{

// The browsers the opener tries, in its order, when neither the desktop nor BROWSER names one.
const char* const FALLBACK_BROWSERS[] = {
    "x-www-browser",    "firefox",       "iceweasel",   "seamonkey", "mozilla", "epiphany", "konqueror", "chromium",
    "chromium-browser", "google-chrome", "www-browser", "links2",    "elinks",  "links",    "lynx",      "w3m"};

bool isExecutableFile(const std::string& path)
{
    return isRegularFile(path) && access(path.c_str(), X_OK) == 0;
}

bool isOnSearchPath(const std::string& name, const std::string& searchPath)
{
    if (name.empty()) return false;
    // A name with a slash skips the search path: "/opt/b/firefox" is checked as it stands,
    // "b/firefox" is refused.
    if (name.find('/') != std::string::npos) return name[0] == '/' && isExecutableFile(name);
    size_t start = 0;
    // For "/bin:/usr/bin" (13 characters) the pieces start at 0 and 5, then start becomes 14 and
    // the loop ends.
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(':', start);
        if (end == std::string::npos) end = searchPath.size();
        const std::string folder = searchPath.substr(start, end - start);
        // An empty or relative entry would make the current folder decide.
        if (!folder.empty() && folder[0] == '/' && isExecutableFile(folder + "/" + name)) return true;
        start = end + 1;
    }
    return false;
}

// Each BROWSER entry is a command line; its first word is the program.
bool browserVariableNamesOne(const std::string& browser, const std::string& searchPath)
{
    size_t start = 0;
    while (start < browser.size()) {
        size_t end = browser.find(':', start);
        if (end == std::string::npos) end = browser.size();
        const std::string entry = browser.substr(start, end - start);
        const size_t first = entry.find_first_not_of(" \t");
        if (first != std::string::npos) {
            // For " firefox %s" first is 1 and last is 8, so the program name is the 7 characters
            // from index 1. Without a later blank the name runs to the end of the entry.
            const size_t last = entry.find_first_of(" \t", first);
            if (isOnSearchPath(entry.substr(first, last == std::string::npos ? std::string::npos : last - first),
                               searchPath))
                return true;
        }
        start = end + 1;
    }
    return false;
}

std::string environmentValue(const char* name)
{
    // getenv gives null for an unset variable, and a std::string must not be built from null;
    // unset and empty therefore look the same to the callers.
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

OpenerEnvironment currentOpenerEnvironment()
{
    return OpenerEnvironment{environmentValue("PATH"), environmentValue("BROWSER"),
                             environmentValue("XDG_CURRENT_DESKTOP")};
}

bool canOpenWebAddress(const std::string& address, const OpenerEnvironment& environment)
{
    if (!isOpenableWebAddress(address) || !isOnSearchPath("xdg-open", environment.searchPath)) return false;
    if (!environment.desktop.empty()) return true;
    if (browserVariableNamesOne(environment.browser, environment.searchPath)) return true;
    for (const char* name : FALLBACK_BROWSERS)
        if (isOnSearchPath(name, environment.searchPath)) return true;
    return false;
}

bool canOpenWebAddress(const std::string& address)
{
    return canOpenWebAddress(address, currentOpenerEnvironment());
}

bool openWebAddress(const std::string& address)
{
    if (!isOpenableWebAddress(address)) return false;
    std::string program = "xdg-open";
    // argv needs pointers to writable characters, so both strings are local copies that live until
    // the spawn call returns.
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // Reap the opener whenever it ends, without holding up the caller.
    std::thread([pid] {
        // The pid is captured by value because openWebAddress may have returned already. A child
        // that is never waited for would remain as a zombie while the program runs.
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace platform
