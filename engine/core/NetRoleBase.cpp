// The current network role as the object model sees it, and where it is held.
#include "engine/core/NetRoleBase.h"

#include "engine/core/Zeq.h"
#include "engine/net/ZeqNetwork.h"

namespace
{
NetRoleBase* roleWithoutNetwork = nullptr;

NetRoleBase*& currentRoleSlot()
{
    if (zeq && zeq->pZeqNetwork) return zeq->pZeqNetwork->currentRole;
    return roleWithoutNetwork;
}
} // namespace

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
