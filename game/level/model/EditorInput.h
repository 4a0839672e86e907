// What the level's objects read of the input in the level editor's view: keys that went down
// in this frame with a modifier state, the object under the pointer, and the pointer in an
// object's scene.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/PointerDispatcher.h"
#include "engine/input/ZeqInput.h"
#include "engine/media/graphics/Context.h"
#include "platform/KeyCodes.h"

// The key went down in this frame and the modifier state is `modifiers` (any when negative).
inline bool editorKeyPressed(int32_t key, int32_t modifiers = -1)
{
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (!input || !input->wasKeyPressed(key)) return false;
    return modifiers < 0 || input->modifierState == modifiers;
}

inline bool editorKeyHeld(int32_t key, int32_t modifiers = -1)
{
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (!input || !input->isKeyDown(key)) return false;
    return modifiers < 0 || input->modifierState == modifiers;
}

// The link key of the editing view: Ctrl+L.
inline bool editorLinkKeyPressed()
{
    return editorKeyPressed(DIK_L, MODIFIERS_CTRL);
}

// The object under the pointer, as the pointer dispatcher found it this frame.
inline ZeqBase* editorHover()
{
    return zeq && zeq->pPointerDispatcher ? zeq->pPointerDispatcher->getHover() : nullptr;
}

template <class T> T* editorHoverAs()
{
    return dynamic_cast<T*>(editorHover());
}

// The pointer in the scene that holds `object`; the origin outside any scene.
inline V3 editorPointer(ZeqBase* object)
{
    for (ZeqBase* o = object; o; o = o->getParent())
        if (auto* context = dynamic_cast<Context*>(o)) return context->pointerPosition;
    return V3();
}

// The key went down in this frame, or is held and its repeat time has come.
inline bool editorKeyRepeated(int32_t key, int32_t modifiers = -1)
{
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (!input) return false;
    if (modifiers >= 0 && input->modifierState != modifiers) return false;
    return input->wasKeyPressed(key) || (input->isKeyDown(key) && input->repeatKey == key && input->repeatTimer <= 0.0);
}
