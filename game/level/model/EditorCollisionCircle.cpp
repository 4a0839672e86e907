// Collision circles: their record.
#include "game/level/model/EditorCollisionCircle.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"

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
