// Remote calls: where they run and whether they travel.
#include "engine/core/stream/RPC.h"

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"

// Decides on which peers a remote call's body runs. call() asks executeRemotely() whether the call
// must travel, hands it to the current role if so, and then lets executeLocally() run the body if
// it belongs on this side. Both steps read the role's executing flags, which executeLocally()
// replaces for the length of the body.
ZEQ_REGISTER_CLASS(RPC, RPC);

void RPC::serialize(Packet& packet)
{
    packet.doPointer2(target);
}

void RPC::serializeTargetOf(Packet& packet, ClassRecord* targetClass)
{
    packet.doPointer2(target);
    // A reference that reads as none is refused too, so a reader never keeps a target outside the
    // class.
    if (packet.isReading() && (!target || !target->getClass()->isKindOf(targetClass))) {
        target = nullptr;
        packet.setReadError();
    }
}

bool RPC::executeRemotely()
{
    NetRoleBase* role = NetRoleBase::current();
    ZEQ_ASSERT(role != nullptr);
    const bool isServer = role->isServer();
    if (!bCallableFromClient && !isServer && bRunsOnServer && !role->bExecutesOnServer) {
        UString targetClass = target ? target->getClass()->name : UString(u"NULL");
        ZEQ_ERROR(u"Can't call '%s::%s' client-side.", targetClass.c_str(), getClass()->name.c_str());
    }
    // Outside any body a server sends a call flagged true, true, false; the same call nested in
    // such a body finds bExecutesOnClient set and falls through to false.
    if (isServer && bRunsOnClient && !role->bExecutesOnClient) return true;
    return bCallableFromClient && !isServer && bRunsOnServer && !role->bExecutesOnServer;
}

void RPC::executeLocally()
{
    NetRoleBase* role = NetRoleBase::current();
    ZEQ_ASSERT(role != nullptr);
    if (role->isServer() ? !bRunsOnServer : !bRunsOnClient) return;
    // The old flags are kept in the call itself, so a call must not be run again from inside its
    // own body.
    bSavedExecutesOnServer = role->bExecutesOnServer;
    bSavedExecutesOnClient = role->bExecutesOnClient;
    role->bExecutesOnServer = bRunsOnServer;
    role->bExecutesOnClient = bRunsOnClient;
    // Restored however the body ends, so a body that fails cannot leave the role inside it.
    struct Restore {
        RPC* call;
        NetRoleBase* role;
        ~Restore()
        {
            role->bExecutesOnServer = call->bSavedExecutesOnServer;
            role->bExecutesOnClient = call->bSavedExecutesOnClient;
        }
    } restore{this, role};
    execute();
}

void RPC::call()
{
    NetRoleBase* role = NetRoleBase::current();
    if (!role) {
        execute();
        return;
    }
    if (executeRemotely()) role->sendRPC(*this);
    executeLocally();
}
