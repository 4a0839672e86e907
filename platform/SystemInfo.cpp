// Linux machine facts from uname, sysinfo and /proc.
#include "platform/SystemInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace platform
{

namespace
{
// A "Key:   1234 kB" value of a /proc status file, in bytes; -1 when missing.
int64_t procValue(const char* file, const char* key)
{
    std::ifstream in(file);
    std::string line;
    size_t keyLength = std::strlen(key);
    while (std::getline(in, line)) {
        // The colon must directly follow the key, so a longer key that merely begins with the same
        // letters is not taken for it.
        if (line.compare(0, keyLength, key) == 0 && line.size() > keyLength && line[keyLength] == ':') {
            // atoll skips the blanks after the colon and stops at the unit, so "1234 kB" gives
            // 1234 and the result is 1263616 bytes.
            long long kb = std::atoll(line.c_str() + keyLength + 1);
            return kb * 1024;
        }
    }
    // A file that cannot be opened ends here too, because the first getline fails. Callers test
    // for a negative value, as 0 is a valid reading.
    return -1;
}
} // namespace

bool readOsVersion(OsVersion& out)
{
    utsname u{};
    if (uname(&u) != 0) return false;
    out.name = u.sysname;
    out.release = u.release;
    out.version = u.version;
    // Parsing stops at the first part that does not fit: "6.1.0-18-amd64" gives 6, 1 and 0, while
    // "6.1-rc1" fills only major and minor and leaves patch as the caller had it.
    std::sscanf(u.release, "%u.%u.%u", &out.major, &out.minor, &out.patch);
    return true;
}

bool readMemoryStatus(MemoryStatus& out)
{
    struct sysinfo s {
    };
    if (sysinfo(&s) != 0) return false;
    // sysinfo counts memory in blocks of mem_unit bytes, so each figure taken from it is
    // multiplied by this. A unit of 0 is read as single bytes.
    uint64_t unit = s.mem_unit ? s.mem_unit : 1;
    out.totalPhys = s.totalram * unit;
    int64_t available = procValue("/proc/meminfo", "MemAvailable");
    // Without a MemAvailable line the estimate falls back to free plus buffer memory, which leaves
    // out the page cache and so comes out lower.
    out.availPhys = available >= 0 ? static_cast<uint64_t>(available) : (s.freeram + s.bufferram) * unit;
    out.totalPageFile = out.totalPhys + s.totalswap * unit;
    out.availPageFile = out.availPhys + s.freeswap * unit;
    // With 16000 bytes in total and 4000 available, 25 percent is free and the load is 75. The cap
    // at 100 keeps the unsigned subtraction from wrapping if available exceeds total.
    out.loadPercent =
        out.totalPhys ? static_cast<int>(100 - std::min<uint64_t>(100, out.availPhys * 100 / out.totalPhys)) : 0;

    // The usable user address space: the address-space limit, else 47 bits on 64-bit systems.
    rlimit limit{};
    uint64_t space = sizeof(void*) == 8 ? (1ULL << 47) : (3ULL << 30);
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < space)
        space = limit.rlim_cur;
    out.totalVirtual = space;
    int64_t used = procValue("/proc/self/status", "VmSize");
    // An unknown size, or one at or above the limit, gives 0 rather than a wrapped unsigned
    // difference.
    out.availVirtual = used >= 0 && static_cast<uint64_t>(used) < space ? space - static_cast<uint64_t>(used) : 0;
    return true;
}

// Appends one record per numeric folder of /proc, then sorts the whole vector, including anything
// the caller had already put in it.
bool listProcesses(std::vector<ProcessRecord>& out)
{
    DIR* dir = opendir("/proc");
    if (!dir) return false;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        // Only names that are a positive number throughout are processes; entries such as "self"
        // or "meminfo" leave unread characters behind and are skipped.
        if (!end || *end != '\0' || pid <= 0) continue;
        std::ifstream in(std::string("/proc/") + entry->d_name + "/stat");
        std::string stat;
        if (!std::getline(in, stat)) continue; // the process ended meanwhile
        // "pid (comm) state ppid ... num_threads": comm may hold blanks and parentheses.
        size_t open = stat.find('(');
        // Searching from the end finds the parenthesis that closes the name: in "7 (a) b) S 1" the
        // name is "a) b", and parsing resumes at the state letter.
        size_t close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        ProcessRecord record;
        record.processId = static_cast<int>(pid);
        record.exeFile = stat.substr(open + 1, close - open - 1);
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        long field = 0;
        rest >> state >> record.parentProcessId;
        // Fields after ppid up to num_threads (the 20th field of the line).
        for (int i = 5; i < 20 && rest >> field; ++i) {
        }
        record.threadCount = static_cast<int>(field);
        out.push_back(record);
    }
    closedir(dir);
    std::sort(out.begin(), out.end(),
              [](const ProcessRecord& a, const ProcessRecord& b) { return a.processId < b.processId; });
    return true;
}

} // namespace platform
