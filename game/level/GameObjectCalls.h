// The world object's calls whose bodies subclasses override: the intangible switch and the state
// change. A subclass that overrides a body registers a call class of its own with the same
// arguments and wire form (KZ5_DECLARE_OVERRIDE_CALL), which its senders then send.
#pragma once

#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "game/level/GameObject.h"

// A received override call must name an object of the overriding class; any other target is
// damaged data.
template <class Owner> void refuseTargetUnless(Packet& packet, RPC& call)
{
    if (!packet.isReading() || !call.target || dynamic_cast<Owner*>(call.target)) return;
    call.target = nullptr;
    packet.setReadError();
}

// Declares `Name`, the call class of `Owner`'s override of the body that `BaseCall` carries.
#define KZ5_DECLARE_OVERRIDE_CALL(Name, BaseCall, Owner)                                                               \
    class Name : public BaseCall                                                                                       \
    {                                                                                                                  \
        ZEQ_DECLARE_CLASS();                                                                                           \
                                                                                                                       \
    public:                                                                                                            \
        using BaseCall::BaseCall;                                                                                      \
        void serialize(Packet& packet) override                                                                        \
        {                                                                                                              \
            BaseCall::serialize(packet);                                                                               \
            refuseTargetUnless<Owner>(packet, *this);                                                                  \
        }                                                                                                              \
    }

class RPCGameObjectSetIntangible : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCGameObjectSetIntangible(ZeqBase* object = nullptr, bool v = false) : RPC(true, true, false, object), value(v) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<GameObject>(packet);
        packet.doBool(value);
    }
    void execute() override { static_cast<GameObject*>(target)->local_setIntangible(value); }
    bool value;
};

class RPCGameObjectOnStateChange : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCGameObjectOnStateChange(ZeqBase* object = nullptr) : RPC(true, true, false, object) {}
    void serialize(Packet& packet) override { serializeTarget<GameObject>(packet); }
    void execute() override { static_cast<GameObject*>(target)->local_onStateChange(); }
};
