// The description of the machine that the log carries after its version line: operating
// system, memory figures and the tree of running processes. The operating system's name is
// kept in the engine's `osName`.
#pragma once

#include "engine/core/text/UString.h"

#include <memory>
#include <vector>

namespace platform
{
struct ProcessRecord;
}

// One process and the processes it started. The root of a tree has process id -1.
class ZeqProcessEntry
{
public:
    ZeqProcessEntry();
    ~ZeqProcessEntry();

    ZeqProcessEntry* findByProcessId(int processId);
    // Logs this entry as "<prefix>|_ <name>" and its subtree, indented with "| " and blanks.
    void dump(const UString& prefix, bool bHasNextSibling = false) const;
    void addChild(std::unique_ptr<ZeqProcessEntry> child);

    int processId = -1;
    int parentProcessId = 0;
    int threadCount = 0;
    UString exeFile;
    ZeqProcessEntry* parent = nullptr;
    std::vector<std::unique_ptr<ZeqProcessEntry>> children;
};

// Builds the tree from processes in listing order: a process listed before its parent is
// moved under the parent when the parent is read, provided it still hangs at the root.
std::unique_ptr<ZeqProcessEntry> buildProcessTree(const std::vector<platform::ProcessRecord>& processes);

// Writes the system information to the log under "Zeq::dumpSystemInfo" and returns the
// operating system's name.
UString dumpSystemInfo();
