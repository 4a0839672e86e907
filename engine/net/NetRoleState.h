// The base of the replicated world's root object (registered with id 1 by every role), and the
// two calls the role itself uses: reseeding every peer's shared generator, and deleting a
// registered object on every peer.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/stream/RPC.h"

#include <cstdint>

class Node;

class NetRoleState : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    // After ZeqBase's, "THEROLE->nextObjectUID" (unsigned) while a role is current.
    void addPropertiesTo(PropertyContainer* container) override;

    // Called by Server::start after the root object is registered.
    virtual void start() {}
    virtual void server_playerConnected(Node* peer) {}
    virtual void server_playerDisconnected(Node* peer) {}
    // Whether the client behind `sender` may have this call, received from it, run on the server.
    // Only calls a client may make at all get here; the game's root object refuses those aimed at
    // another player's record. A refused call drops that client.
    virtual bool server_acceptsCall(const RPC& call, Node* sender) { return true; }

    // Deletes a registered object on every peer: a server sends the call and deletes its copy; a
    // client may do it only inside a body that every peer runs, where each peer deletes its own.
    void netDelete(ZeqBase* object);
    using ZeqBase::netDelete;
};

class RPCSeedRandom : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCSeedRandom(ZeqBase* callTarget = nullptr, uint32_t seedValue = 0)
        : RPC(true, true, false, callTarget), seed(seedValue)
    {
    }
    void serialize(Packet& packet) override;
    void addArgumentsTo(PropertyContainer* container) override;
    void execute() override;

    uint32_t seed;
};

class RPCDestroyObject : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCDestroyObject(ZeqBase* callTarget = nullptr, ZeqBase* doomed = nullptr)
        : RPC(true, true, false, callTarget), object(doomed)
    {
    }
    void serialize(Packet& packet) override;
    void addArgumentsTo(PropertyContainer* container) override;
    void execute() override;

    ZeqBase* object;
};
