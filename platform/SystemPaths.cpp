// Linux implementation of the process facts.
#include "platform/SystemPaths.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform
{

namespace
{
// Answers questions about the process and its user from the environment, the password database and
// /proc, holding no state between calls. Most look-ups try one source and fall back to the next,
// and a failure comes back as an empty string or a usable default instead of an error. The helpers
// here turn an unset variable into an empty string and find the home folder, on which the data
// folder is built when XDG_DATA_HOME is no help.
std::string environment(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A relative HOME is ignored, since its meaning would change with the current folder. The password
// database is asked next.
std::string homeFolder()
{
    std::string home = environment("HOME");
    if (!home.empty() && home[0] == '/') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, leaving found null. The strings it
    // yields lie in buffer, so the return copies them out before buffer is freed.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "";
}
} // namespace

std::string executablePath()
{
    std::vector<char> buffer(PATH_MAX + 1);
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return "";
    // readlink writes no terminating zero, so the string is built from the returned length.
    return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string currentDirectory()
{
    std::vector<char> buffer(PATH_MAX + 1);
    if (!::getcwd(buffer.data(), buffer.size())) return "";
    return buffer.data();
}

std::string userDataHome()
{
    std::string xdg = environment("XDG_DATA_HOME");
    if (!xdg.empty() && xdg[0] == '/') {
        // "/data//" becomes "/data"; the size test keeps a bare "/" from being emptied.
        while (xdg.size() > 1 && xdg.back() == '/')
            xdg.pop_back();
        return xdg;
    }
    std::string home = homeFolder();
    if (home.empty()) return ".";
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home + "/.local/share";
}

std::string hostName()
{
    // The call is told one byte less than the zero-filled buffer holds, so the name stays
    // terminated even when it fills the whole space.
    char buffer[257] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0) return "";
    return buffer;
}

std::string userName()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    std::string name = environment("USER");
    return name.empty() ? environment("LOGNAME") : name;
}

std::string userLanguageCode()
{
    std::string locale;
    // The first variable that is not empty decides alone, in the order of precedence POSIX gives
    // them; a later one is not consulted even if this one names no language.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = environment(name);
        if (!locale.empty()) break;
    }
    size_t end = 0;
    while (end < locale.size() && locale[end] >= 'a' && locale[end] <= 'z')
        ++end;
    // Language codes have two or three lower-case letters. "de_DE.UTF-8" stops at the underscore
    // with 2, while "C" and "POSIX" stop at 0 and give "en".
    if (end < 2 || end > 3) return "en";
    return locale.substr(0, end);
}

} // namespace platform
