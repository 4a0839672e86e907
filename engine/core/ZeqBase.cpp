// The root object: tree, ticking and rendering, picking and event delivery, destruction rules.
#include "engine/core/ZeqBase.h"

#include "engine/core/ChildIterator.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/core/Zeq.h"

// Keeps objects in a tree and runs ticking, drawing, picking and event delivery over it. Ticks and
// draws pass from a parent to its children. An event first comes down from the topmost ancestor as
// a preview, then reaches its receiver, then climbs back through the parents, and a handler that
// returns true ends the trip. Children are removed through netDelete, which hands registered
// objects to the current network role and deletes the others at once.
ZEQ_REGISTER_CLASS(ZeqBase, BasicLink);

ZeqBase::ZeqBase()
{
    if (zeq) zeq->masterList.addChild(&allObjectsNode);
}

ZeqBase::~ZeqBase()
{
    if (objectUID > 0 && NetRoleBase::currentRole) {
        ZEQ_ERROR(u"Deletion of registered object %d is not allowed (use NETDELETE instead).", objectUID);
    }
    // lastChild is read anew each round, so netDelete must have unlinked the child by the time it
    // returns, or the loop would not end.
    while (BasicLink* child = lastChild)
        child->netDelete();
    // The members do the rest, in this order: the entry leaves the list of all objects, every
    // reference to this object is cleared, and the tree part leaves the parent's list.
}

void ZeqBase::netDelete()
{
    if (objectUID > 0 && NetRoleBase::currentRole) {
        NetRoleBase::currentRole->netDeleteObject(this);
        return;
    }
    delete this;
}

void ZeqBase::tick(double time, double dt)
{
    StateBase::tick(time, dt);
    for (ChildIterator it(this, ITERATE_DELETE_DEAD); !it.bDone; it.next())
        it.get<ZeqBase>()->tick(time, dt);
}

void ZeqBase::render()
{
    for (ChildIterator it(this, ITERATE_DELETE_DEAD); !it.bDone; it.next())
        it.get<ZeqBase>()->render();
}

// Counts skip down once per hit, trying the last child first and this object after its children.
// With skip 1 and the mouse over two overlapping leaf children, the last one takes skip to 0 and
// reports nothing; the one before it takes skip to -1 and is returned.
ZeqBase* ZeqBase::pickObject(int& skip)
{
    if (bInputDisabled) return nullptr;
    ZeqBase* result = nullptr;
    for (ChildIterator it(this, ITERATE_BACKWARDS); !it.bDone; it.next()) {
        result = it.get<ZeqBase>()->pickObject(skip);
        if (result && --skip < 0) return result;
    }
    if (isMouseInside() && --skip < 0) return this;
    return result;
}

bool ZeqBase::previewEvent(ObjectEvent* event)
{
    // A disabled object answers true, which counts as handled and keeps the event from everything
    // below it.
    if (bInputDisabled) return true;
    if (ZeqBase* p = getParent(); p && p->previewEvent(event)) return true;
    return onPreviewEvent(event);
}

bool ZeqBase::bubbleEvent(ObjectEvent* event)
{
    if (bInputDisabled) return false;
    if (onBubbledEvent(event)) return true;
    ZeqBase* p = getParent();
    return p ? p->bubbleEvent(event) : false;
}

bool ZeqBase::onPreviewEvent(ObjectEvent* event)
{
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
    if (p && p->previewEvent(event)) return;
    // A disabled receiver is passed over, but the event still goes on to its parent.
    if (!receiver->bInputDisabled && receiver->onEvent(event)) return;
    if (p) p->bubbleEvent(event);
}

void ZeqBase::notifyReferenceOwners()
{
    for (ChildIterator it(&referrers); !it.bDone; it.next()) {
        ObjectRef* link = it.get<ObjectRef>();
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
    // A parent may be a plain link that is no ZeqBase, so its class is checked before the cast;
    // such a parent ends every walk upwards.
    if (!parent || !parent->getClass()->isKindOf(ZeqBase::staticClass())) return nullptr;
    return static_cast<ZeqBase*>(parent);
}

ZeqBase* ZeqBase::findContext()
{
    // Looked up by name on the first call and kept for all later ones.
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

void ZeqBase::addPropertiesTo(PropertyContainer* container) {}

void ZeqBase::netSerialize(Packet& packet) {}

void ZeqBase::netSerializeState(Packet& packet) {}
