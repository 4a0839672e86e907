// The system information dump.
#include "engine/core/system/SystemInfo.h"

#include "engine/core/system/Log.h"
#include "platform/SystemInfo.h"

#include <algorithm>

namespace
{
// Logs the operating system, memory figures and process tree, and hands back the system's name.
// dumpSystemInfo() drives it: it reads each group from the platform layer, and buildProcessTree()
// turns the flat process listing into entries owned from a single root, which then log themselves
// recursively.
void logAs(const UChar* function, const UString& text)
{
    zeqLog(u"%s(): %s", function, text.c_str());
}
} // namespace

ZeqProcessEntry::ZeqProcessEntry() = default;
ZeqProcessEntry::~ZeqProcessEntry() = default;

// Searches depth first, starting with this entry itself, and returns the first match. The result
// is still owned by the tree.
ZeqProcessEntry* ZeqProcessEntry::findByProcessId(int id)
{
    if (processId == id) return this;
    for (auto& child : children)
        if (ZeqProcessEntry* found = child->findByProcessId(id)) return found;
    return nullptr;
}

// Takes ownership; `parent` is only a back pointer. It is set first because `child` is null after
// the move.
void ZeqProcessEntry::addChild(std::unique_ptr<ZeqProcessEntry> child)
{
    child->parent = this;
    children.push_back(std::move(child));
}

// Example: an unnamed root with children A and B, where A has child C, logs "|_ ", "  |_ A", "  |
// |_ C" and "  |_ B". The bar in C's line is there because A has a next sibling.
void ZeqProcessEntry::dump(const UString& prefix, bool bHasNextSibling) const
{
    logAs(u"ZeqProcessEntry::dump", formatString(u"%s%s %s", prefix.c_str(), u"|_", exeFile.c_str()));
    UString childPrefix = prefix + (bHasNextSibling ? u"| " : u"  ");
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->dump(childPrefix, i + 1 < children.size());
}

// Example: for the listing 7 (parent 3), 3 (parent 1), 1 (parent 0), entry 7 waits at the root, 3
// adopts it, and 1 adopts 3. With no process 0 listed, 1 stays at the root. A process naming
// itself as parent also goes there.
std::unique_ptr<ZeqProcessEntry> buildProcessTree(const std::vector<platform::ProcessRecord>& processes)
{
    auto root = std::make_unique<ZeqProcessEntry>();
    for (const platform::ProcessRecord& record : processes) {
        auto entry = std::make_unique<ZeqProcessEntry>();
        entry->processId = record.processId;
        entry->parentProcessId = record.parentProcessId;
        entry->threadCount = record.threadCount;
        entry->exeFile = utf8ToWide(record.exeFile);
        // Children read before this process still hang at the root: adopt them, in order.
        auto& top = root->children;
        for (auto it = top.begin(); it != top.end();) {
            // erase() returns the next position, so the iterator advances by hand only in the
            // other branch. The moved-out null pointer is erased before anything can dereference
            // it.
            if ((*it)->parentProcessId == entry->processId) {
                entry->addChild(std::move(*it));
                it = top.erase(it);
            } else {
                ++it;
            }
        }
        // The listing is not taken at one instant: with a reused process id the parent may
        // already sit below this entry, and hanging it there would make a loop.
        ZeqProcessEntry* parent =
            entry->findByProcessId(entry->parentProcessId) ? nullptr : root->findByProcessId(entry->parentProcessId);
        (parent ? parent : root.get())->addChild(std::move(entry));
    }
    return root;
}

UString dumpSystemInfo()
{
    const UChar* fn = u"Zeq::dumpSystemInfo";
    UString osName = u"<unknown>";
    platform::OsVersion version;
    // On failure osName keeps its placeholder, and the version lines below are logged all the
    // same.
    if (platform::readOsVersion(version)) osName = utf8ToWide(version.name);
    logAs(fn, formatString(u"Operating system version : %s", osName.c_str()));
    logAs(fn, formatString(u"dwMajorVersion: %08x", version.major));
    logAs(fn, formatString(u"dwMinorVersion: %08x", version.minor));
    logAs(fn, formatString(u"dwBuildNumber: %08x", version.patch));
    UString servicePack = utf8ToWide(version.release + " " + version.version);
    logAs(fn, formatString(u"szCSDVersion: %s", servicePack.c_str()));

    logAs(fn, u"Memory information:");
    platform::MemoryStatus memory;
    platform::readMemoryStatus(memory);
    // Whole kilobytes, rounded down: 1536 bytes gives 1. The cast makes the type match %llu.
    auto kb = [](uint64_t bytes) { return static_cast<unsigned long long>(bytes / 1024); };
    logAs(fn, formatString(u"dwMemoryLoad: %d", memory.loadPercent));
    logAs(fn, formatString(u"dwTotalPhys: %lluK", kb(memory.totalPhys)));
    logAs(fn, formatString(u"dwAvailPhys: %lluK", kb(memory.availPhys)));
    logAs(fn, formatString(u"dwTotalPageFile: %lluK", kb(memory.totalPageFile)));
    logAs(fn, formatString(u"dwAvailPageFile: %lluK", kb(memory.availPageFile)));
    logAs(fn, formatString(u"dwTotalVirtual: %lluK", kb(memory.totalVirtual)));
    logAs(fn, formatString(u"dwAvailVirtual: %lluK", kb(memory.availVirtual)));

    std::vector<platform::ProcessRecord> processes;
    // Without a listing only the tree is left out; the name is still returned.
    if (!platform::listProcesses(processes)) return osName;
    logAs(fn, u"Process tree:");
    std::unique_ptr<ZeqProcessEntry> root = buildProcessTree(processes);
    root->dump(UString());
    return osName;
}
