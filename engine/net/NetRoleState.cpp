// The root object's base and the role's own remote calls.
#include "engine/net/NetRoleState.h"

#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDWORD.h"
#include "engine/core/properties/PropertyInt.h"
#include "engine/net/NetRole.h"

// No fixed ids were ever given to these three: they are known by their names.
ZEQ_REGISTER_CLASS(NetRoleState, ZeqBase);
ZEQ_REGISTER_CLASS(RPCSeedRandom, RPC);
ZEQ_REGISTER_CLASS(RPCDestroyObject, RPC);

void NetRoleState::addPropertiesTo(PropertyContainer* container)
{
    ZeqBase::addPropertiesTo(container);
    // Bound to the role's counter, not to a field of this object: declared only while a role is
    // current, so that any property-based copy of the root carries where ids go on.
    if (NetRole* role = THEROLE) {
        container->addChild(new PropertyInt(u"THEROLE->nextObjectUID", PROP_UNSIGNED, role->nextObjectUID));
    }
}

void NetRoleState::netDelete(ZeqBase* object)
{
    RPCDestroyObject(this, object).call();
}

void RPCSeedRandom::serialize(Packet& packet)
{
    RPC::serialize(packet);
    packet.doInt32(seed);
}

void RPCSeedRandom::addArgumentsTo(PropertyContainer* container)
{
    // The seed travels as its four raw bytes, as a DWORD property does.
    PropertyContainer::addDWORD(seed, container, u"");
}

void RPCSeedRandom::execute()
{
    if (NetRole* role = THEROLE) role->netRandom.seed(seed);
}

void RPCDestroyObject::serialize(Packet& packet)
{
    RPC::serialize(packet);
    packet.doPointer2(object);
}

void RPCDestroyObject::addArgumentsTo(PropertyContainer* container)
{
    PropertyContainer::addPointer(object, container, u"");
}

void RPCDestroyObject::execute()
{
    NetRole* role = THEROLE;
    if (!object) return;
    if (role) role->unregisterObject(object);
    delete object;
}
