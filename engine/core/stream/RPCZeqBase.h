// The remote calls behind ZeqBase's tree and state changes. Each runs on the server and on every
// client and may not be sent by a client; each is registered under its fixed class id.
#pragma once

#include "engine/core/stream/RPC.h"

#include <cstdint>

// Runs on every peer and may not come from a client: the flags of all seven calls.
class RPCZeqBase : public RPC
{
public:
    explicit RPCZeqBase(ZeqBase* callTarget = nullptr) : RPC(true, true, false, callTarget) {}
};

class RPCZeqBaseDeleteChildren : public RPCZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    using RPCZeqBase::RPCZeqBase;
    void execute() override;
};

class RPCZeqBaseAddChild : public RPCZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCZeqBaseAddChild() = default;
    RPCZeqBaseAddChild(ZeqBase* callTarget, ZeqBase* childObject) : RPCZeqBase(callTarget), child(childObject) {}
    void serialize(Packet& packet) override;
    void addArgumentsTo(PropertyContainer* container) override;
    void execute() override;

    ZeqBase* child = nullptr;
};

class RPCZeqBaseRemoveChild : public RPCZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCZeqBaseRemoveChild() = default;
    RPCZeqBaseRemoveChild(ZeqBase* callTarget, ZeqBase* childObject) : RPCZeqBase(callTarget), child(childObject) {}
    void serialize(Packet& packet) override;
    void addArgumentsTo(PropertyContainer* container) override;
    void execute() override;

    ZeqBase* child = nullptr;
};

class RPCZeqBasePostReplicate : public RPCZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    using RPCZeqBase::RPCZeqBase;
    void execute() override;
};

class RPCZeqBasePostReplicateTree : public RPCZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    using RPCZeqBase::RPCZeqBase;
    void execute() override;
};

class RPCZeqBaseSetState : public RPCZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCZeqBaseSetState() = default;
    RPCZeqBaseSetState(ZeqBase* callTarget, int32_t newState) : RPCZeqBase(callTarget), state(newState) {}
    void serialize(Packet& packet) override;
    void addArgumentsTo(PropertyContainer* container) override;
    void execute() override;

    int32_t state = 0;
};

class RPCZeqBaseGotoState : public RPCZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    RPCZeqBaseGotoState() = default;
    RPCZeqBaseGotoState(ZeqBase* callTarget, int32_t newState, double stateDelay)
        : RPCZeqBase(callTarget), state(newState), delay(stateDelay)
    {
    }
    // The delay travels as a 16-bit float; the sender's own field is narrowed to 32 bits.
    void serialize(Packet& packet) override;
    void addArgumentsTo(PropertyContainer* container) override;
    void execute() override;

    int32_t state = 0;
    double delay = 0.0;
};
