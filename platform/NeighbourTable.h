// The IPv4 neighbours whose link-layer address this machine has resolved: a datagram to one of
// them leaves at once, while one to a neighbour still being resolved waits in the sender's buffer.
// The system's table is read through its routing socket, and a watcher reads it on a thread of its
// own, so that no frame waits for a table of thousands of entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform
{

// Entries of the system's table read at most; a larger table is cut there.
inline constexpr size_t MAX_NEIGHBOURS = 65536;

struct NeighbourList {
    // The resolved neighbours' addresses (host byte order), sorted, each once.
    std::vector<uint32_t> addresses;
    // Why the table could not be read (the list is then empty); empty when it was read.
    std::string failure;
    // Whether the table held more than the entries read.
    bool bCut = false;
};

// The system's IPv4 neighbours in a state with a valid link-layer address (reachable, stale, delay,
// probe, permanent, or one that needs none), not those being resolved or given up; at most `limit`
// entries of the table are read.
NeighbourList readResolvedNeighbours(size_t limit = MAX_NEIGHBOURS);

// Reads the table on a thread of its own, started at the first ask: the caller takes the latest list
// without waiting, and the thread reads again only when asked for a list younger than the one it
// has; it sleeps while nobody asks. Destroying the watcher stops the thread and waits for it.
class NeighbourWatcher
{
public:
    using Reader = std::function<NeighbourList()>;

    // `reader` reads the table on the watcher's thread; the system's table when not given.
    explicit NeighbourWatcher(Reader reader = nullptr);
    ~NeighbourWatcher();
    NeighbourWatcher(const NeighbourWatcher&) = delete;
    NeighbourWatcher& operator=(const NeighbourWatcher&) = delete;

    // The latest list read, null before the first read ends. When it is older than `maxAgeSeconds`
    // (or there is none) and no read is under way, a new read starts.
    std::shared_ptr<const NeighbourList> latest(double maxAgeSeconds);
    // Reads finished so far.
    int64_t countReads() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

} // namespace platform
