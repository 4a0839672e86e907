// The root object: tree, ticking and rendering, picking and event delivery, destruction rules.
#include "engine/core/object/ZeqBase.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyInt.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPCZeqBase.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"

#include <algorithm>

// Keeps the object tree and sends work through it: ticks and rendering go down to the children,
// while events are previewed from the top ancestor down, handled by the receiver and then bubbled
// up. Destruction goes through netDelete, which hands registered objects to the current role and
// deletes others directly. The net methods issue remote calls for tree and state changes.
// Serialization uses the same code for reading and writing, and mayAdopt checks each child that is
// read before the tree changes.
ZEQ_REGISTER_CLASS(ZeqBase, BasicLink);

ZeqBase::ZeqBase()
{
    if (zeq) zeq->masterList.addChild(&allObjectsNode);
}

ZeqBase::~ZeqBase()
{
    // Without a current role the id is not checked, so registered objects can still be destroyed
    // directly then.
    if (objectUID > 0 && NetRoleBase::current()) {
        ZEQ_ERROR(u"Deletion of registered object %d is not allowed (use NETDELETE instead).", objectUID);
    }
    // lastChild is read afresh each time, so the loop ends only because netDelete takes the child
    // out of this list before it returns.
    while (BasicLink* child = lastChild)
        child->netDelete();
    // The members do the rest, in this order: the entry leaves the list of all objects, every
    // reference to this object is cleared, and the tree part leaves the parent's list.
}

void ZeqBase::netDelete()
{
    // The role has to take the id away before it deletes the object, or the destructor stops with
    // an error. After this method returns, the caller must not use the object.
    if (objectUID > 0 && NetRoleBase::current()) {
        NetRoleBase::current()->netDeleteObject(this);
        return;
    }
    delete this;
}

void ZeqBase::tick(double time, double dt)
{
    // The state goes first, so children tick after any state change that falls due in this tick.
    StateBase::tick(time, dt);
    for (ChildIterator it(this, ITERATE_DELETE_DEAD); !it.bDone; it.next())
        it.get<ZeqBase>()->tick(time, dt);
}

void ZeqBase::render()
{
    for (ChildIterator it(this, ITERATE_DELETE_DEAD); !it.bDone; it.next())
        it.get<ZeqBase>()->render();
}

ZeqBase* ZeqBase::pickObject(int& skip)
{
    if (bInputDisabled) return nullptr;
    ZeqBase* result = nullptr;
    for (ChildIterator it(this, ITERATE_BACKWARDS); !it.bDone; it.next()) {
        result = it.get<ZeqBase>()->pickObject(skip);
        // A hit takes `skip` below zero, and the further decrements on the way up keep it there,
        // so each ancestor passes the result on. With skip 0 a leaf under the pointer is returned;
        // with skip 1 it only lowers skip to 0, and its parent, if also under the pointer, is
        // returned instead.
        if (result && --skip < 0) return result;
    }
    if (isMouseInside() && --skip < 0) return this;
    return result;
}

bool ZeqBase::previewEvent(ObjectEvent* event)
{
    // True means consumed. The disabled checks run on the way up and the handlers on the way back
    // down, so one disabled ancestor stops the event before any preview handler has run.
    if (bInputDisabled) return true;
    if (ZeqBase* p = getParent(); p && p->previewEvent(event)) return true;
    return onPreviewEvent(event);
}

bool ZeqBase::bubbleEvent(ObjectEvent* event)
{
    // Bubbling ends at a disabled object; its ancestors are not asked.
    if (bInputDisabled) return false;
    if (onBubbledEvent(event)) return true;
    ZeqBase* p = getParent();
    return p ? p->bubbleEvent(event) : false;
}

bool ZeqBase::onPreviewEvent(ObjectEvent* event)
{
    // The three default handlers forward to the delegate, so an override that does not call its
    // base version cuts the delegate off.
    return delegate ? delegate->onPreviewEvent(event) : false;
}

bool ZeqBase::onEvent(ObjectEvent* event)
{
    return delegate ? delegate->onEvent(event) : false;
}

bool ZeqBase::onBubbledEvent(ObjectEvent* event)
{
    return delegate ? delegate->onBubbledEvent(event) : false;
}

void ZeqBase::deliverEvent(ObjectEvent* event)
{
    ZeqBase* receiver = event->receiver;
    if (!receiver) return;
    ZeqBase* p = receiver->getParent();
    // The preview starts at the parent; the receiver itself gets no preview. Reference events take
    // this path too, so an ancestor can consume them. A disabled receiver is passed over, but the
    // event still bubbles from its parent.
    if (p && p->previewEvent(event)) return;
    if (!receiver->bInputDisabled && receiver->onEvent(event)) return;
    if (p) p->bubbleEvent(event);
}

void ZeqBase::notifyReferenceOwners()
{
    for (ChildIterator it(&referrers); !it.bDone; it.next()) {
        ObjectRef* link = it.get<ObjectRef>();
        // An owner with two links to this object gets two events, told apart by `reference`.
        if (!link->owner) continue;
        ObjectEvent event;
        event.type = EVENT_REFERENCE_NOTIFY;
        event.sender = this;
        event.receiver = link->owner;
        event.dispatcher = zeq ? zeq->pPointerDispatcher : nullptr;
        event.reference = link;
        deliverEvent(&event);
    }
}

ZeqBase* ZeqBase::getParent() const
{
    if (!parent || !parent->getClass()->isKindOf(ZeqBase::staticClass())) return nullptr;
    return static_cast<ZeqBase*>(parent);
}

ZeqBase* ZeqBase::findContext()
{
    // Looked up once, on the first call; the class has to be registered by then, as a null result
    // is kept too.
    static ClassRecord* contextRecord = RuntimeClassManager::getInstance()->findClassName(u"Context");
    for (ZeqBase* o = this; o; o = o->getParent()) {
        if (contextRecord && o->getClass()->isKindOf(contextRecord)) return o;
    }
    ZEQ_ERROR(u"Could not find any Context object.");
}

void ZeqBase::deleteChildren()
{
    while (BasicLink* child = lastChild)
        child->netDelete();
}

ZeqBase* ZeqBase::addChild(ZeqBase* child)
{
    BasicLink::addChild(child);
    return child;
}

void ZeqBase::removeChild(ZeqBase* child)
{
    BasicLink::removeChild(child);
}

void ZeqBase::netDeleteChildren()
{
    // As in the net methods below, nothing is changed here directly; the change is made by the
    // body of the remote call.
    RPCZeqBaseDeleteChildren(this).call();
}

void ZeqBase::netAddChild(ZeqBase* child)
{
    RPCZeqBaseAddChild(this, child).call();
}

void ZeqBase::netRemoveChild(ZeqBase* child)
{
    RPCZeqBaseRemoveChild(this, child).call();
}

void ZeqBase::netCallPostReplicate()
{
    RPCZeqBasePostReplicate(this).call();
}

void ZeqBase::netCallPostReplicateTree()
{
    RPCZeqBasePostReplicateTree(this).call();
}

void ZeqBase::netSetState(int32_t newState)
{
    // The body is setStateNow, so onStateChange does not run; netGotoState is the call that leads
    // to it.
    RPCZeqBaseSetState(this, newState).call();
}

void ZeqBase::netGotoState(int32_t newState, double delay)
{
    RPCZeqBaseGotoState(this, newState, delay).call();
}

void ZeqBase::addPropertiesTo(PropertyContainer* container)
{
    container->addChild(new PropertyInt(u"objectUID", PROP_NO_NETWORK | PROP_NO_OBJECTPACKET, objectUID));
    container->addChild(createStateContainer());
}

PropertyContainer* ZeqBase::getProperties()
{
    UString className = getClass()->getName();
    auto* container = new PropertyContainer(
        formatString(u"%s (%08lx)", className.c_str(), static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this))),
        0);
    addPropertiesTo(container);
    return container;
}

namespace
{

// Height of the tree under `node` (1 for a leaf), found without recursion and counted no further
// than `limit` levels; limit + 1 means deeper.
int subtreeHeight(const BasicLink* node, int limit)
{
    // A chain of three nodes with limit 2 returns 3 as soon as the third is reached. Recursion
    // would use up the stack on the very depth being measured.
    int height = 1, depth = 1;
    const BasicLink* at = node;
    while (true) {
        if (at->firstChild && depth < limit + 1) {
            at = at->firstChild;
            height = std::max(height, ++depth);
            if (height > limit) return height;
            continue;
        }
        // Climbs to the nearest ancestor with a next sibling. Stopping at `node` keeps the walk
        // out of that node's own siblings.
        while (at != node && !at->next) {
            at = at->parent;
            --depth;
        }
        if (at == node) return height;
        at = at->next;
    }
}

// The child-list bit, then the children `bWritten` lets through and a null reference. A reader
// appends what it receives, taking each child out of any list it was in first.
template <class Filter> void serializeChildren(ZeqBase* self, Packet& packet, Filter bWritten)
{
    // The bit tells whether there are children at all, before filtering; if none passes the
    // filter, only the null reference follows. When reading, doBit replaces the value.
    uint8_t bits = self->firstChild ? 1 : 0;
    packet.doBit(bits, 0);
    if (!(bits & 1)) return;
    if (packet.isWriting()) {
        for (ZeqBase* child = self->getFirstChild(); child; child = static_cast<ZeqBase*>(child->next))
            if (bWritten(child)) packet.doPointer2(child);
        ZeqBase* terminator = nullptr;
        packet.doPointer2(terminator);
        return;
    }
    ZeqBase* child = nullptr;
    while (packet.doPointer2(child) && child) {
        // Checked before the child leaves its old parent, so a refused child stays where it was.
        if (!self->mayAdopt(child)) {
            packet.setReadError();
            return;
        }
        // This also applies to a child already in this list, which moves to the end: with A, B, C
        // here and B, A received, the result is C, B, A.
        if (child->parent) child->parent->removeChild(child);
        self->addChild(child);
        child = nullptr;
    }
}

} // namespace

bool ZeqBase::mayAdopt(const ZeqBase* child) const
{
    if (!child) return false;
    int depth = 0;
    for (const BasicLink* node = this; node; node = node->parent) {
        // Meeting `child` among this object and its ancestors means the adoption would close a
        // cycle.
        if (node == child) return false;
        if (++depth > Packet::MAX_TREE_DEPTH) return false;
    }
    // If the limit were 10, an object with three ancestors would have depth 4 and could take a
    // subtree of up to 6 levels.
    return depth + subtreeHeight(child, Packet::MAX_TREE_DEPTH) <= Packet::MAX_TREE_DEPTH;
}

void ZeqBase::netSerialize(Packet& packet)
{
    PropertyContainer* properties = getProperties();
    properties->netSerializeProperty(packet);
    delete properties;
    if (packet.flags & PACKET_FILEFORM) {
        uint32_t marker = 0xfefdfcfbu;
        packet.doInt32(marker);
        // A wrong marker means the reader is out of step with the writer: damaged data.
        if (packet.isReading() && marker != 0xfefdfcfbu) packet.setReadError();
    }
    // Over the network a child also needs an id from the role; in other packets unregistered
    // children are written too.
    const bool bNetwork = (packet.flags & PACKET_NETWORK) != 0;
    serializeChildren(this, packet, [bNetwork](const ZeqBase* child) {
        return !child->bNoSerialize && (!bNetwork || child->objectUID > 0);
    });
}

void ZeqBase::netSerializeState(Packet& packet)
{
    // Writes neither properties nor marker, and chooses children by id alone, without looking at
    // bNoSerialize.
    serializeChildren(this, packet, [](const ZeqBase* child) { return child->objectUID > 0; });
}
