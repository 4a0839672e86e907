// Collision circles: their record.
#include "game/level/model/EditorCollisionCircle.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "game/level/model/EditorDrawing.h"
#include "game/level/model/EditorInput.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/LevelEditing.h"

#include <cmath>

// Stores a round area's radius, draws its outline in the editing view and resizes it there from
// the pointer. Record, outline and key handling all share circleRadius, measured from the object's
// position.
ZEQ_REGISTER_CLASS_ID(EditorCollisionCircle, A99Object, 0x5fa261e5);

EditorCollisionCircle::EditorCollisionCircle()
{
    editorSkin = editorIcon(u"editor_icons:19");
}

void EditorCollisionCircle::addPropertiesTo(PropertyContainer* container)
{
    EditorObject::addPropertiesTo(container);
    PropertyContainer::addFloat(circleRadius, container, u"circleRadius");
}

void EditorCollisionCircle::setHomeList(EditorLevel* level)
{
    EditorObject::setHomeList(level);
    homeList = level->collisionList;
}

void EditorCollisionCircle::render()
{
    EditorObject::render();
    LevelEditing* editing = LevelEditing::active();
    // In play active() gives null and no outline is drawn. The colour shows whether the circle
    // already has its counterpart in the game.
    if (editing && (editing->showHulls() || editing->editedObject() == this))
        drawEditorCircle(position, targetArea.get() ? 0x80ffff00u : 0xffff0000u, circleRadius);
}

bool EditorCollisionCircle::onEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_KEY && LevelEditing::active() && editorKeyHeld(DIK_T, MODIFIERS_NONE)) {
        const V3 p = editorPointer(this);
        const float dx = p.x - position.x, dy = p.y - position.y, dz = p.z - position.z;
        // With the pointer at the centre's depth, 30 across and 40 down give a radius of 50.
        circleRadius = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The event counts as handled, so the base class does not see it.
        return true;
    }
    return A99Object::onEvent(event);
}
