// The remote call: one small object per remotely callable method, holding its target, its
// arguments and three constant flags saying where its body runs. A stub builds the call, sends it
// when this peer must (RPC::executeRemotely) and runs it here when it runs on this side
// (RPC::executeLocally); a receiving peer rebuilds it from the command stream and runs it the same
// way. While a body runs, the role's executing flags are the call's, so calls nested in a body that
// every peer runs are made by every peer itself and never travel.
#pragma once

#include "engine/core/object/ClassRecord.h"

class Packet;
class PropertyContainer;
class ZeqBase;

class RPC
{
    ZEQ_DECLARE_ROOT_CLASS(RPC);

public:
    RPC() = default;
    RPC(bool runsOnServer, bool runsOnClient, bool callableFromClient, ZeqBase* callTarget)
        : bRunsOnServer(runsOnServer), bRunsOnClient(runsOnClient), bCallableFromClient(callableFromClient),
          target(callTarget)
    {
    }
    virtual ~RPC() = default;

    // The target as an object reference, then the arguments in declaration order; both ways.
    virtual void serialize(Packet& packet);
    // One unnamed property per argument, bound to the argument field.
    virtual void addArgumentsTo(PropertyContainer* container) {}
    // The body: the target's method with the arguments.
    virtual void execute() {}

    // Whether this peer must send the call. A client making a server-side call that no client may
    // make, outside a body the server runs, is a fatal error.
    bool executeRemotely();
    // Runs the body when it runs on this side, under the call's executing flags.
    void executeLocally();
    // A stub's steps once the call is built: send it when it must travel, run it here when it runs
    // on this side. With no current role (no network at all) the body simply runs.
    void call();

    bool bRunsOnServer = false;
    bool bRunsOnClient = false;
    bool bCallableFromClient = false;
    ZeqBase* target = nullptr;
    bool bSavedExecutesOnServer = false;
    bool bSavedExecutesOnClient = false;

protected:
    // For a call whose body needs its target to be of class T: serializes `target` as the base
    // does, and a reader accepts only an object of that class (received data may name any).
    template <class T> void serializeTarget(Packet& packet) { serializeTargetOf(packet, T::staticClass()); }
    void serializeTargetOf(Packet& packet, ClassRecord* targetClass);
};
