// The current network role as the object model sees it, and where it is held.
#include "engine/core/object/NetRoleBase.h"

#include "engine/core/system/ZeqServices.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
NetRoleBase* roleWithoutNetwork = nullptr;
// The slot of every live network service, found by the service's address: the engine's service
// (zeq->pZeqNetwork) holds the role.
std::vector<std::pair<const void*, NetRoleBase**>>& networkSlots()
{
    static std::vector<std::pair<const void*, NetRoleBase**>> slots;
    return slots;
}

NetRoleBase*& currentRoleSlot()
{
    if (zeq && zeq->pZeqNetwork) {
        const void* service = zeq->pZeqNetwork;
        for (auto& [owner, slot] : networkSlots())
            if (owner == service) return *slot;
    }
    return roleWithoutNetwork;
}
} // namespace

void NetRoleBase::attachSlot(const void* service, NetRoleBase** slot)
{
    networkSlots().emplace_back(service, slot);
}

void NetRoleBase::detachSlot(const void* service)
{
    auto& slots = networkSlots();
    slots.erase(std::remove_if(slots.begin(), slots.end(), [service](const auto& s) { return s.first == service; }),
                slots.end());
}

NetRoleBase* NetRoleBase::current()
{
    return currentRoleSlot();
}

void NetRoleBase::setCurrent(NetRoleBase* role)
{
    currentRoleSlot() = role;
}

NetRoleBase::~NetRoleBase()
{
    // Whichever slot still names this role must not keep a dangling pointer.
    if (current() == this) setCurrent(nullptr);
    if (roleWithoutNetwork == this) roleWithoutNetwork = nullptr;
}
