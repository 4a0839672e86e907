// A level being edited, for the editing-view tests: a level with its layers and lists, an editing
// view of the test's own (never registered) that hands out UIDs and records what the objects ask
// of it, and the keys and pointer of the engine's input set by hand.
#pragma once

#include "engine/core/object/ObjectEvent.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "game/level/model/EditorLayer.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorObject.h"
#include "game/level/model/LevelEditing.h"
#include "support/TestEngine.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace editingtest
{

class TestEditing : public LevelEditing
{
public:
    EditorLevel* editedLevel() override { return level; }
    ZeqBase* editedObject() override { return edited; }
    void setEditedObject(ZeqBase* object) override { edited = object; }
    V3 cursor() const override { return cursorAt; }
    void setCursor(const V3& position) override { cursorAt = position; }
    int32_t gridSize() const override { return grid; }
    int32_t takeEditorUID() override { return nextUid++; }
    void openPicker(EditorObject* owner, Skin** slot, const ClassRecord* resourceClass) override
    {
        pickerOwner = owner;
        pickerSlot = slot;
        pickerClass = resourceClass;
    }
    bool showHulls() const override { return hulls; }
    bool showBezierPaths() const override { return paths; }
    bool showTriggerAreas() const override { return areas; }
    bool animate() const override { return bAnimate; }
    FontQuad* labelFont() override { return nullptr; }

    EditorLevel* level = nullptr;
    ZeqBase* edited = nullptr;
    V3 cursorAt;
    int32_t grid = 32;
    int32_t nextUid = 100;
    EditorObject* pickerOwner = nullptr;
    Skin** pickerSlot = nullptr;
    const ClassRecord* pickerClass = nullptr;
    bool hulls = false, paths = false, areas = false, bAnimate = false;
};

// The level is made before the editing view is switched on, so that its lists take no UIDs.
struct EditBed {
    explicit EditBed(const char* name) : engine(name)
    {
        level->createLayers();
        editing.level = level.get();
        LevelEditing::setActive(&editing);
    }
    ~EditBed()
    {
        LevelEditing::setActive(nullptr);
        level.reset();
    }
    template <class T> T* add(ZeqBase* list, const V3& at = V3())
    {
        auto* o = new T;
        o->position = at;
        o->updateXform();
        list->addChild(o);
        return o;
    }
    // The keys held in this frame (those in `down` went down in it), with the modifier state.
    void keys(std::initializer_list<int32_t> down, std::initializer_list<int32_t> heldBefore = {},
              int32_t modifiers = MODIFIERS_NONE)
    {
        ZeqInput* input = zeq->pZeqInput;
        std::fill(std::begin(input->keyState), std::end(input->keyState), 0);
        std::fill(std::begin(input->previousKeyState), std::end(input->previousKeyState), 0);
        for (int32_t k : heldBefore)
            input->keyState[k] = input->previousKeyState[k] = 0x80;
        for (int32_t k : down)
            input->keyState[k] = 0x80;
        input->modifierState = modifiers;
    }
    // Delivers an event of the pointer dispatcher's kind to the object; whether it was taken.
    bool send(ZeqBase* object, int32_t type, intptr_t extra = 0)
    {
        ObjectEvent event;
        event.type = type;
        event.sender = object;
        event.receiver = object;
        event.dispatcher = zeq->pPointerDispatcher;
        event.extra = extra;
        return object->onEvent(&event);
    }
    bool press(ZeqBase* object, std::initializer_list<int32_t> down, std::initializer_list<int32_t> heldBefore = {},
               int32_t modifiers = MODIFIERS_NONE)
    {
        keys(down, heldBefore, modifiers);
        const bool taken = send(object, EVENT_KEY);
        keys({});
        return taken;
    }
    // The pointer of the level's context, this frame and the one before.
    void pointer(const V3& now, const V3& before)
    {
        level->pointerPosition = now;
        level->previousPointerPosition = before;
        level->pointerMotion = V3(now.x - before.x, now.y - before.y, now.z - before.z);
    }

    testsupport::TestEngine engine;
    std::unique_ptr<EditorLevel> level = std::make_unique<EditorLevel>();
    TestEditing editing;
};

} // namespace editingtest
