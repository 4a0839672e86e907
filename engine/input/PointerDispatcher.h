// Turns the input service's state into events for the object tree: once per frame it finds the
// object under the pointer (hover), moves the focus when the pointer goes down, and sends click,
// drag, pointer-move and key events to the focused object. Game code sends its own event types
// through the same delivery.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/V3.h"

#include <cstdint>

class PointerDispatcher : public ZeqBase
{
public:
    // Press and release of the first pointer record closer than this (screen units) are a click.
    static constexpr float CLICK_DISTANCE = 2.0f;

    PointerDispatcher();
    ~PointerDispatcher() override;

    // Once per frame, after the root context's tick: `root` is the tree to pick in.
    void update(ZeqBase* root);
    // Tells the old focus it lost the focus (with the new one) and the new one it gained it.
    void setFocus(ZeqBase* object);
    // Delivers one event to `target`, or to `sender` when the target is null.
    void sendEvent(int32_t type, ZeqBase* sender, ZeqBase* target);

    ZeqBase* getFocus() const { return focus.get(); }
    ZeqBase* getHover() const { return hover.get(); }

    // A network role (a ZeqBase that is also a NetRoleBase) to make current while updating.
    ObjectRef roleRef{this};
    V3 pressPosition;
    ObjectRef focus{this};
    ObjectRef hover{this};

private:
    void deliver(ObjectEvent& event);
    // The object or one of its ancestors refuses input.
    static bool isInputDisabled(ZeqBase* object);
};
