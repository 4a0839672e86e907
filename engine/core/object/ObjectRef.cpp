// Guarded references and the referrer lists of their targets.
#include "engine/core/object/ObjectRef.h"

#include "engine/core/object/ZeqBase.h"
#include "engine/core/system/ZeqServices.h"

ObjectRef::~ObjectRef()
{
    clear(false);
}

void ObjectRef::set(ZeqBase* object)
{
    ZeqBase* old = target;
    if (old) old->referrers.removeChild(this);
    target = object;
    if (object) {
        object->referrers.addChild(this);
        return;
    }
    if (old && owner) {
        ObjectEvent event;
        event.type = EVENT_REFERENCE_CLEARED;
        event.receiver = owner;
        event.dispatcher = zeq ? zeq->pPointerDispatcher : nullptr;
        event.reference = this;
        ZeqBase::deliverEvent(&event);
    }
}

void ObjectRef::clear(bool bNotify)
{
    if (bNotify) {
        set(nullptr);
        return;
    }
    if (target) target->referrers.removeChild(this);
    target = nullptr;
}

ReferrerList::~ReferrerList()
{
    while (BasicLink* first = firstChild) {
        ObjectRef* link = static_cast<ObjectRef*>(first);
        // A reference the dying object holds to itself has nobody left to tell.
        link->clear(link->owner != object);
    }
}
