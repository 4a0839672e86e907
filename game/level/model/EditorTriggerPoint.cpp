// Trigger points: their record, their firing and their debug cross.
#include "game/level/model/EditorTriggerPoint.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyReference.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "game/level/model/EditorDrawing.h"
#include "game/level/model/EditorInput.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorLevelDebug.h"
#include "game/level/model/LevelEditing.h"

// Spawns a set of named objects when fire() is called, and ties the point to a distance along the
// level's camera rail. The slots in pSpawned hold what to spawn; toggleSlot() fills and empties
// them from the level editor, and fire() walks them in order. railActivationLength links the rest:
// moving the point or pressing A derives it from a position, and render() turns it back into a
// place on the rail. In play, the drawing added here is a debug cross whose colour tells whether
// fire() has run.
ZEQ_REGISTER_CLASS_ID(EditorTriggerPoint, A99Object, 0x06fc5b05);

namespace
{
// Indexed by slot in addPropertiesTo(). Raising SLOT_COUNT without adding names here would leave
// null entries at the end.
const UChar* const SLOT_NAMES[EditorTriggerPoint::SLOT_COUNT] = {u"pSpawned0", u"pSpawned1", u"pSpawned2", u"pSpawned3",
                                                                 u"pSpawned4", u"pSpawned5", u"pSpawned6", u"pSpawned7",
                                                                 u"pSpawned8", u"pSpawned9"};

// Half the size of the debug cross, in level units.
constexpr float CROSS_HALF_SIZE = 16.0f;
} // namespace

EditorTriggerPoint::EditorTriggerPoint()
{
    for (ObjectRef& ref : pSpawned)
        ref.owner = this;
    editorSkin = editorIcon(u"editor_icons:1");
}

void EditorTriggerPoint::addPropertiesTo(PropertyContainer* container)
{
    EditorObject::addPropertiesTo(container);
    PropertyContainer::addFloat(railActivationLength, container, u"railActivationLength");
    // As editor references, the slots of an in-process copy keep pointing at the same objects, so
    // a duplicated trigger spawns what its source does.
    for (int32_t i = 0; i < SLOT_COUNT; ++i)
        container->addChild(new PropertyReference<A99Object>(SLOT_NAMES[i], PROP_EDITOR_REFERENCE, pSpawned[i]));
    PropertyContainer::addBool(bAlwaysShowRedArea, container, u"bAlwaysShowRedArea");
}

void EditorTriggerPoint::fire()
{
    // Recorded but not tested here, so a second call spawns everything again.
    bFired = true;
    for (ObjectRef& ref : pSpawned) {
        auto* object = ref.as<A99Object>();
        // Empty slots and references to objects of another class are passed over.
        if (!object) continue;
        int32_t sequence = 0;
        // What was made joins the list of the object that spawned it, not one of the trigger's. A
        // null result adds nothing.
        if (ZeqBase* made = object->spawnInGameObject(sequence)) object->getSpawnedObjectList()->netAddChild(made);
    }
}

void EditorTriggerPoint::render()
{
    EditorObject::render();
    if (LevelEditing* editing = LevelEditing::active()) {
        EditorLevel* level = editing->editedLevel();
        if (!level) return;
        const V3 at = level->getCameraRailPosition(railActivationLength);
        drawLine(position.x, position.y, at.x, at.y, 0xffff0000u);
        if (editing->editedObject() == this || bAlwaysShowRedArea || editing->showTriggerAreas()) {
            // A screen-sized rectangle centred on the rail point: at 800 by 600 it reaches 400 to
            // each side and 300 up and down.
            const float hw = levelDebugScreenWidth() * 0.5f, hh = levelDebugScreenHeight() * 0.5f;
            drawFilledRect(FloatRect{at.x - hw, at.y + hh, at.x + hw, at.y - hh}, 0x80ff0000u);
        }
        // Each filled slot gets an arrow to its object, with the slot number halfway along it.
        for (int32_t i = 0; i < SLOT_COUNT; ++i) {
            auto* named = pSpawned[i].as<EditorObject>();
            if (!named) continue;
            drawEditorArrow(position, named->position, 0xffffff00u);
            const V3 middle((position.x + named->position.x) * 0.5f, (position.y + named->position.y) * 0.5f,
                            (position.z + named->position.z) * 0.5f);
            drawEditorText(middle, 0xff000000u, 36, formatString(u"%d", static_cast<int>(i)));
        }
        return;
    }
    // In play nothing more is drawn unless the debug bit is set.
    if (!levelDebugDrawing()) return;
    EditorLevel* level = EditorLevel::current();
    if (!level) return;
    const V3 at = level->getCameraRailPosition(railActivationLength);
    const uint32_t colour = bFired ? 0xff000000u : 0xffff0000u;
    drawLine(at.x - CROSS_HALF_SIZE, at.y - CROSS_HALF_SIZE, at.x + CROSS_HALF_SIZE, at.y + CROSS_HALF_SIZE, colour);
    drawLine(at.x - CROSS_HALF_SIZE, at.y + CROSS_HALF_SIZE, at.x + CROSS_HALF_SIZE, at.y - CROSS_HALF_SIZE, colour);
}

void EditorTriggerPoint::setHomeList(EditorLevel* level)
{
    EditorObject::setHomeList(level);
    homeList = level->triggerList;
}

void EditorTriggerPoint::moveBy(float dx, float dy, float dz)
{
    EditorObject::moveBy(dx, dy, dz);
    // Has to follow the base's move, because the distance is taken from the new position. Without
    // an edited level the old distance stays.
    if (EditorLevel* level = editedLevel()) railActivationLength = level->getNearestRailDistance(position);
}

void EditorTriggerPoint::toggleSlot(A99Object* object)
{
    for (int32_t k = 0; k < SLOT_COUNT; ++k) {
        if (pSpawned[k].get() != object) continue;
        // Closes the gap and keeps the order: A, B, C without B becomes A, C, and the last slot is
        // emptied.
        for (int32_t j = k; j + 1 < SLOT_COUNT; ++j)
            pSpawned[j].set(pSpawned[j + 1].get());
        pSpawned[SLOT_COUNT - 1].set(nullptr);
        return;
    }
    for (ObjectRef& ref : pSpawned) {
        if (!ref.get()) {
            ref.set(object);
            return;
        }
    }
    // With all slots taken, the new object replaces the one in the last slot.
    pSpawned[SLOT_COUNT - 1].set(object);
}

bool EditorTriggerPoint::onEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_KEY && LevelEditing::active()) {
        // Sets the rail distance from the pointer and leaves the point itself where it is.
        if (editorKeyPressed(DIK_A, MODIFIERS_NONE)) {
            if (EditorLevel* level = editedLevel())
                railActivationLength = level->getNearestRailDistance(editorPointer(this));
            return true;
        }
        // The link key acts only while the pointer is over an object that a slot can hold;
        // otherwise the key goes on to the base class.
        if (auto* object = editorHoverAs<A99Object>(); object && editorLinkKeyPressed()) {
            toggleSlot(object);
            sendChanged();
            return true;
        }
    }
    return A99Object::onEvent(event);
}
