// What the object model needs of the current network role: its side, the two executing flags
// that remote-call bodies and scope guards set, the object registry and the outgoing calls.
// The networking layer's `NetRole` implements it; the engine core reaches it only through here.
#pragma once

#include <cstdint>

class ZeqBase;
class RPC;

class NetRoleBase
{
public:
    explicit NetRoleBase(bool isServerRole) : bServer(isServerRole) {}
    virtual ~NetRoleBase();
    NetRoleBase(const NetRoleBase&) = delete;
    NetRoleBase& operator=(const NetRoleBase&) = delete;

    bool isServer() const { return bServer; }
    bool isClient() const { return !bServer; }

    // Gives the object `id`, or the next free id when `id` is below 1, and enters it.
    virtual void registerObject(ZeqBase* o, int32_t id) = 0;
    // Takes the object out of the registry and sets its id back to -1; null is ignored.
    virtual void unregisterObject(ZeqBase* o) = 0;
    // The object registered under `id`; a missing id is a fatal error.
    virtual ZeqBase* findObject(int32_t id) = 0;
    // The object registered under `id`, or null: for ids that came from outside.
    virtual ZeqBase* lookupObject(int32_t id) const = 0;
    // Appends the call to the outgoing command stream.
    virtual void sendRPC(RPC& call) = 0;
    // Destroys a registered object on every peer (the network delete of the role's root object).
    virtual void netDeleteObject(ZeqBase* o) = 0;

    bool bExecutesOnServer = false;
    bool bExecutesOnClient = false;

    // The current role (THEROLE): the role being constructed, ticked or rendered; null otherwise.
    // The engine's network service holds it while the service exists; without one (before it
    // starts, after it stops, and in programs that run no engine) a process-wide slot holds it.
    static NetRoleBase* current();
    static void setCurrent(NetRoleBase* role);
    // A network service hands in the slot it holds the role in when it starts, and takes it back
    // when it stops; the slot of the engine's own service is the one used.
    static void attachSlot(const void* service, NetRoleBase** slot);
    static void detachSlot(const void* service);

private:
    bool bServer;
};
