// Facts about the machine for the log: kernel version (uname), memory figures (sysinfo and
// /proc/meminfo) and the running processes (/proc).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform
{

struct OsVersion {
    std::string name;    // "Linux"
    std::string release; // "6.1.0-18-amd64"
    std::string version; // "#1 SMP PREEMPT_DYNAMIC Debian ..."
    unsigned major = 0, minor = 0, patch = 0;
};
bool readOsVersion(OsVersion& out);

// Bytes, in the shapes of the classic memory status.
struct MemoryStatus {
    int loadPercent = 0;
    uint64_t totalPhys = 0, availPhys = 0;
    uint64_t totalPageFile = 0, availPageFile = 0; // memory plus swap
    uint64_t totalVirtual = 0, availVirtual = 0;   // this process's address space
};
bool readMemoryStatus(MemoryStatus& out);

struct ProcessRecord {
    int processId = 0;
    int parentProcessId = 0;
    int threadCount = 0;
    std::string exeFile; // the command name the kernel keeps
};
// In process id order; false when /proc cannot be read.
bool listProcesses(std::vector<ProcessRecord>& out);

} // namespace platform
