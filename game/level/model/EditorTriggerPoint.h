// A trigger point: up to ten spawning editor objects that come into play, in slot order, when the
// camera rail passes the trigger's activation length. The level-playing wave fires it on every
// peer by its editorObjectUID, so every peer creates the same objects in the same order.
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "game/level/model/A99Object.h"

#include <cstdint>

class EditorTriggerPoint : public A99Object
{
    ZEQ_DECLARE_CLASS();

public:
    // The editing view files the class in the level's triggerList.
    void setHomeList(EditorLevel* level) override;
    static constexpr int32_t SLOT_COUNT = 10;

    EditorTriggerPoint();
    // In play, with the editor-view debug bit: a cross at the trigger's rail point, red until it
    // fired, then black. In the editing view: a red line to the rail point, the view there when
    // edited (or always shown), and a numbered arrow to each named object.
    void render() override;
    // In the editing view: A sets the activation length from the pointer; Ctrl+L names the object
    // under the pointer (or takes it out again when named already).
    bool onEvent(ObjectEvent* event) override;
    // In the editing view the activation length follows the trigger to the nearest rail point.
    void moveBy(float dx, float dy, float dz) override;
    // Ctrl+L's slot rule: an object named already leaves its slot and the later slots move down;
    // another goes into the first empty slot, or the last when all are in use.
    void toggleSlot(A99Object* object);
    // After EditorObject's: railActivationLength, pSpawned0 to pSpawned9, bAlwaysShowRedArea.
    void addPropertiesTo(PropertyContainer* container) override;

    // Marks the trigger fired and spawns each named object with a fresh spawn sequence of 0; what
    // an object creates joins that object's spawned-object list on every peer.
    virtual void fire();

    A99Object* slot(int32_t i) const { return pSpawned[i].as<A99Object>(); }

    float railActivationLength = 0.0f;
    bool bFired = false;
    ObjectRef pSpawned[SLOT_COUNT];
    bool bAlwaysShowRedArea = false;
};
