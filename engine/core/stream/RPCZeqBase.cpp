// The remote calls of ZeqBase.
#include "engine/core/stream/RPCZeqBase.h"

#include "engine/core/object/ZeqBase.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyInt.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/Log.h"

// The ids were fixed when the calls had other names: never recompute them from these names.
ZEQ_REGISTER_CLASS_ID(RPCZeqBaseDeleteChildren, RPC, 0xae3f6255u);
ZEQ_REGISTER_CLASS_ID(RPCZeqBaseAddChild, RPC, 0x02468b57u);
ZEQ_REGISTER_CLASS_ID(RPCZeqBaseRemoveChild, RPC, 0x98af025cu);
ZEQ_REGISTER_CLASS_ID(RPCZeqBasePostReplicate, RPC, 0x67719ab0u);
ZEQ_REGISTER_CLASS_ID(RPCZeqBasePostReplicateTree, RPC, 0x9a4605a1u);
ZEQ_REGISTER_CLASS_ID(RPCZeqBaseSetState, RPC, 0x21ae2a05u);
ZEQ_REGISTER_CLASS_ID(RPCZeqBaseGotoState, RPC, 0x7b13321bu);

void RPCZeqBaseDeleteChildren::execute()
{
    if (target) target->deleteChildren();
}

void RPCZeqBaseAddChild::serialize(Packet& packet)
{
    RPC::serialize(packet);
    packet.doPointer2(child);
}

void RPCZeqBaseAddChild::addArgumentsTo(PropertyContainer* container)
{
    PropertyContainer::addPointer(child, container, u"");
}

void RPCZeqBaseAddChild::execute()
{
    // A received call can name any objects: a link that would tie a node into its own subtree or
    // make the tree too deep to walk is refused, so the tree stays sound.
    if (!target || !target->mayAdopt(child)) {
        zeqLog(u"RPCZeqBaseAddChild::execute(): Refused to link an object where it cannot go.");
        return;
    }
    // The child leaves the list it is in first, so no list is left pointing at it.
    if (child->parent) child->parent->removeChild(child);
    target->addChild(child);
}

void RPCZeqBaseRemoveChild::serialize(Packet& packet)
{
    RPC::serialize(packet);
    packet.doPointer2(child);
}

void RPCZeqBaseRemoveChild::addArgumentsTo(PropertyContainer* container)
{
    PropertyContainer::addPointer(child, container, u"");
}

void RPCZeqBaseRemoveChild::execute()
{
    // Unlinking from a list the child is not in would corrupt that list.
    if (!target || !child || child->parent != target) return;
    target->removeChild(child);
}

void RPCZeqBasePostReplicate::execute()
{
    if (target) target->netPostReplicate();
}

void RPCZeqBasePostReplicateTree::execute()
{
    if (target) target->netPostReplicateTree();
}

void RPCZeqBaseSetState::serialize(Packet& packet)
{
    RPC::serialize(packet);
    packet.doVarInt(state);
}

void RPCZeqBaseSetState::addArgumentsTo(PropertyContainer* container)
{
    PropertyContainer::addInt(state, container, u"");
}

void RPCZeqBaseSetState::execute()
{
    if (target) target->setStateNow(state);
}

void RPCZeqBaseGotoState::serialize(Packet& packet)
{
    RPC::serialize(packet);
    packet.doVarInt(state);
    float half = static_cast<float>(delay);
    packet.doFloat16(half);
    delay = half;
}

void RPCZeqBaseGotoState::addArgumentsTo(PropertyContainer* container)
{
    PropertyContainer::addInt(state, container, u"");
    PropertyContainer::addHalfDouble(delay, container, u"");
}

void RPCZeqBaseGotoState::execute()
{
    if (target) target->gotoState(state, delay);
}
