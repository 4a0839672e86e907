// The formation log: what a wave's formation holds, counted by class, as one log line a peer
// writes once the formation is built ("Wave N (Class): K objects: <count> <Class>, ..."), so that
// the counts of a formation can be checked from a headless run and compared between peers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class ZeqBase;

namespace FormationLog
{

struct ClassCount {
    std::string className;
    int32_t count = 0;
    bool operator==(const ClassCount&) const = default;
};

// The enemies (groups, queues and grids included) and path runners reachable from the layers:
// through children, and through what enemies hold outside the tree (queued enemies, egg shells'
// contents). Navigators, commands, circles and effects are not counted, nor anything twice, nor
// what is marked dead.
// One row per class by its readable name, in byte order.
std::vector<ClassCount> count(std::initializer_list<ZeqBase*> layers);

// "Wave 3 (WaveName): 5 objects: 2 Enemy, 3 Quobling".
std::string line(int32_t globalWave, const std::string& waveClass, const std::vector<ClassCount>& counts);

} // namespace FormationLog
