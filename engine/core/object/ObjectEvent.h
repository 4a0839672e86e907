// The record that event handlers receive: reference events from the object model, pointer and key
// events from the pointer dispatcher, and the types that game code sends through the same path.
#pragma once

#include <cstdint>

class ZeqBase;
class ObjectRef;
class PointerDispatcher;

enum ObjectEventType : int32_t {
    EVENT_REFERENCE_CLEARED = 0, // one of the receiver's references was cleared
    EVENT_REFERENCE_NOTIFY = 1,  // the object a reference of the receiver points at notifies
    EVENT_FOCUS_LOST = 2,
    EVENT_FOCUS_GAINED = 3,
    EVENT_CLICK = 4,
    EVENT_DRAG = 5,
    EVENT_KEY = 6,
    EVENT_POINTER_MOVED = 7,
    EVENT_OBJECT_CHANGED = 8, // the receiver was edited
    EVENT_REFRESH = 9,        // the receiver brings what it derives from its values up to date
};

struct ObjectEvent {
    int32_t type = 0;
    ZeqBase* sender = nullptr;
    ZeqBase* receiver = nullptr;
    PointerDispatcher* dispatcher = nullptr;
    ObjectRef* reference = nullptr;
    // Wide enough for an object pointer: the focus-lost event carries the new focus here.
    intptr_t extra = 0;
};
