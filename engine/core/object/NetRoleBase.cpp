// The current network role as the object model sees it, and where it is held.
#include "engine/core/object/NetRoleBase.h"

#include "engine/core/system/ZeqServices.h"

#include "engine/core/system/ServiceView.h"

namespace
{
NetRoleBase* roleWithoutNetwork = nullptr;

NetRoleBase*& currentRoleSlot()
{
    if (zeq && zeq->pZeqNetwork) {
        if (NetRoleBase** slot = ServiceView<NetRoleBase*>::find(zeq->pZeqNetwork)) return *slot;
    }
    return roleWithoutNetwork;
}
} // namespace

void NetRoleBase::attachSlot(const void* service, NetRoleBase** slot)
{
    ServiceView<NetRoleBase*>::attach(service, slot);
}

void NetRoleBase::detachSlot(const void* service)
{
    ServiceView<NetRoleBase*>::detach(service);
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
