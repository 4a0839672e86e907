// Zones: their record and their strip.
#include "game/level/model/EditorZone.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "game/level/model/EditorDrawing.h"
#include "game/level/model/EditorInput.h"
#include "game/level/model/LevelEditing.h"

#include "game/level/GameControllerView.h"
#include <cmath>

ZEQ_REGISTER_CLASS_ID(EditorZone, A99Object, 0x5bb1cfb9);

void EditorZone::addPropertiesTo(PropertyContainer* container)
{
    EditorObject::addPropertiesTo(container);
    PropertyContainer::addFloat(zoneRadius, container, u"zoneRadius");
    PropertyContainer::addBool(bIsSafeZone, container, u"bIsSafeZone");
}

// Leaves the spawn sequence untouched and returns null, since no game object comes of a zone: its
// whole effect is the strip.
ZeqBase* EditorZone::spawnInGameObject(int32_t& /*spawnSequence*/)
{
    // The scope is declared in the condition so that it stays open for the whole block, the strip
    // call included.
    if (ClientScope scope; scope.runs()) {
        GameControllerView* gc = GameControllerView::current();
        // showZoneStrip is a hook on the view that may be unset, so both the view and the hook are
        // tested before the call.
        if (gc && gc->showZoneStrip) gc->showZoneStrip(position, zoneRadius, bIsSafeZone);
    }
    return nullptr;
}

void EditorZone::render()
{
    EditorObject::render();
    LevelEditing* editing = LevelEditing::active();
    if (editing && (editing->showHulls() || editing->editedObject() == this))
        drawEditorCircle(position, bIsSafeZone ? 0xff00ff00u : 0xffff8000u, zoneRadius);
}

bool EditorZone::onEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_KEY && LevelEditing::active() && editorKeyHeld(DIK_T, MODIFIERS_NONE)) {
        const V3 p = editorPointer(this);
        const float dx = p.x - position.x, dy = p.y - position.y, dz = p.z - position.z;
        // The straight distance over all three axes: a pointer 3 across and 4 down from the zone,
        // at the same z, gives a radius of 5.
        zoneRadius = std::sqrt(dx * dx + dy * dy + dz * dz);
        return true;
    }
    return A99Object::onEvent(event);
}
