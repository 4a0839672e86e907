// Web addresses and documents handed to xdg-open.
#include "platform/WebBrowser.h"

#include "platform/FileSystem.h"

#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace platform
{

bool isOpenableWebAddress(const std::string& address)
{
    auto startsWith = [&](const char* prefix) { return address.rfind(prefix, 0) == 0; };
    if (startsWith("http://") || startsWith("https://")) {
        for (unsigned char c : address) {
            if (c <= 0x20 || c == 0x7F) return false;
        }
        return true;
    }
    // A path beginning with "/" can never pass for an option of the opener.
    if (!startsWith("/")) return false;
    for (unsigned char c : address) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    return isRegularFile(address);
}

bool openWebAddress(const std::string& address)
{
    if (!isOpenableWebAddress(address)) return false;
    std::string program = "xdg-open";
    std::string argument = address;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // Reap the opener whenever it ends, without holding up the caller.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace platform
