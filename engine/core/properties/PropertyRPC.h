// A remote call embedded in a property container: the call describes its arguments into the
// container (one property per argument, bound to the call's fields), so the level editor can fill
// them in and then send the call. PropertyRPC<R> holds a call of class R aimed at a target.
#pragma once

#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/stream/RPC.h"

class PropertyRPCBase : public PropertyContainer
{
    ZEQ_DECLARE_CLASS();

public:
    PropertyRPCBase(const UString& name, int32_t flags);

    void setValueString(const UString& text) override {}
    virtual RPC* getRPC() = 0;
};

template <class R> class PropertyRPC : public PropertyRPCBase
{
public:
    // The call runs on server and clients, may not be sent by a client, and starts with its
    // argument fields as its default constructor leaves them.
    PropertyRPC(const UString& name, int32_t flags, ZeqBase* target) : PropertyRPCBase(name, flags)
    {
        call.bRunsOnServer = true;
        call.bRunsOnClient = true;
        call.bCallableFromClient = false;
        call.target = target;
        call.addArgumentsTo(this);
    }

    RPC* getRPC() override { return &call; }

    R call;
};

// The same for a call the object keeps, so that the argument values a record carries stay with the
// object: written back as they were read, and the values the next sending starts from.
template <class R> class PropertyHeldRPC : public PropertyRPCBase
{
public:
    PropertyHeldRPC(const UString& name, int32_t flags, R& heldCall, ZeqBase* target)
        : PropertyRPCBase(name, flags), call(heldCall)
    {
        call.bRunsOnServer = true;
        call.bRunsOnClient = true;
        call.bCallableFromClient = false;
        call.target = target;
        call.addArgumentsTo(this);
    }

    RPC* getRPC() override { return &call; }

    R& call;
};
