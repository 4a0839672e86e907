// The pointer dispatcher: hover, focus, and the click, drag, move and key events of each frame.
#include "engine/input/PointerDispatcher.h"

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/TouchPoint.h"
#include "engine/input/ZeqInput.h"

#include <cmath>

// Turns one frame of input into events for the focused object. update picks the object under the
// pointer, drops a focus that no longer takes input, moves the focus on a press and then sends
// click, move, drag and key events. The focus is read anew for each of them, since a handler may
// have changed it. With no focus the target is null and sendEvent falls back to the sender, so the
// dispatcher itself receives the event.
PointerDispatcher::PointerDispatcher() = default;

PointerDispatcher::~PointerDispatcher()
{
    roleRef.set(nullptr);
    focus.set(nullptr);
    hover.set(nullptr);
}

bool PointerDispatcher::isInputDisabled(ZeqBase* object)
{
    for (ZeqBase* o = object; o; o = o->getParent()) {
        if (o->bInputDisabled) return true;
    }
    return false;
}

void PointerDispatcher::deliver(ObjectEvent& event)
{
    event.dispatcher = this;
    ZeqBase::deliverEvent(&event);
}

void PointerDispatcher::sendEvent(int32_t type, ZeqBase* sender, ZeqBase* target)
{
    ZeqBase* receiver = target ? target : sender;
    if (!receiver) return;
    ObjectEvent event;
    event.type = type;
    event.sender = sender;
    event.receiver = receiver;
    deliver(event);
}

void PointerDispatcher::setFocus(ZeqBase* object)
{
    if (focus.get() == object) return;
    // The old object hears of the loss while focus still names it; the new one is set before it
    // hears of the gain, so getFocus already returns it in that handler.
    if (ZeqBase* old = focus.get()) {
        ObjectEvent event;
        event.type = EVENT_FOCUS_LOST;
        event.sender = this;
        event.receiver = old;
        event.extra = reinterpret_cast<intptr_t>(object);
        deliver(event);
    }
    focus.set(object);
    if (object) sendEvent(EVENT_FOCUS_GAINED, this, object);
}

void PointerDispatcher::update(ZeqBase* root)
{
    if (NetRoleBase* role = dynamic_cast<NetRoleBase*>(roleRef.get())) NetRoleBase::setCurrent(role);

    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (input) {
        int skip = input->isKeyDown(DIK_TAB) ? 1 : 0;
        hover.set(root ? root->pickObject(skip) : nullptr);

        if (ZeqBase* f = focus.get(); f && (f->bDisabled || isInputDisabled(f))) setFocus(nullptr);

        // Handlers may change the records, so each step looks the first one up afresh.
        TouchPoint* first = input->getTouchPoint(0);
        if (first && first->bDown) {
            pressPosition = input->pointerPosition;
            ZeqBase* h = hover.get();
            // A press on empty space clears the focus, while one on an object that refuses input
            // leaves it where it was.
            if (h != focus.get()) {
                if (!h)
                    setFocus(nullptr);
                else if (!isInputDisabled(h))
                    setFocus(h);
            }
        }

        first = input->getTouchPoint(0);
        if (first && first->bUp) {
            const V3& p = input->pointerPosition;
            // In mouse mode z holds the wheel count, so wheel turns between press and release add
            // to the distance. From (100, 100) to (101, 101) is about 1.41 and a click; exactly 2
            // is not.
            float dx = p.x - pressPosition.x, dy = p.y - pressPosition.y, dz = p.z - pressPosition.z;
            if (std::sqrt(dx * dx + dy * dy + dz * dz) < CLICK_DISTANCE) sendEvent(EVENT_CLICK, this, focus.get());
        }

        const V3& m = input->pointerMotion;
        if (m.x != 0.0f || m.y != 0.0f || m.z != 0.0f) {
            sendEvent(EVENT_POINTER_MOVED, this, focus.get());
            // The motion of the frame the button went down in came before the press: it drags
            // nothing.
            TouchPoint* held = input->getTouchPoint(0);
            if (held && held->bPressed && !held->bDown) sendEvent(EVENT_DRAG, this, focus.get());
        }

        if (input->getRepeatedKey() != 0 || input->lastChar != 0) sendEvent(EVENT_KEY, this, focus.get());
    }

    NetRoleBase::setCurrent(nullptr);
}
