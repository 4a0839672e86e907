// The live screen mappings, found by the address of the graphics service that owns each.
#include "engine/input/ScreenMapping.h"

#include "engine/core/system/ZeqServices.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
std::vector<std::pair<const void*, ScreenMapping*>>& mappings()
{
    static std::vector<std::pair<const void*, ScreenMapping*>> list;
    return list;
}
} // namespace

ScreenMapping* ScreenMapping::current()
{
    if (!zeq || !zeq->pZeqGraphics) return nullptr;
    const void* service = zeq->pZeqGraphics;
    for (auto& [owner, mapping] : mappings())
        if (owner == service) return mapping;
    return nullptr;
}

void ScreenMapping::attach(const void* service, ScreenMapping* mapping)
{
    mappings().emplace_back(service, mapping);
}

void ScreenMapping::detach(const void* service)
{
    auto& list = mappings();
    list.erase(std::remove_if(list.begin(), list.end(), [service](const auto& m) { return m.first == service; }),
               list.end());
}
