// Set-position and camera-relative command editors.
#include "game/level/navigation/EditorNavPointCommands.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavLevelCommands.h"
#include "game/level/GameControllerView.h"

// Turns two kinds of point command placed in the editor into runtime navigation commands. Both
// share one record and one conversion: the object's position goes through the current game view,
// and the result is handed with the orientation to the setup call of a new NavFixedPoint or
// NavLevelPoint.
ZEQ_REGISTER_CLASS_ID(EditorNavSetPosition, EditorNavCommand, 0xcbba10f4);
ZEQ_REGISTER_CLASS_ID(EditorNavCameraRelative, EditorNavCommand, 0xf2c720fb);

void EditorNavPointCommand::addPropertiesTo(PropertyContainer* container)
{
    EditorNavCommand::addPropertiesTo(container);
    PropertyContainer::addFloat(orientation, container, u"orientation");
}

V3 EditorNavPointCommand::worldPoint() const
{
    GameControllerView* gc = GameControllerView::current();
    return gc ? gc->levelToWorld(position) : position;
}

EditorNavSetPosition::EditorNavSetPosition()
{
    editorSkin = editorIcon(u"editor_icons:2");
}

NavCommand* EditorNavSetPosition::spawnInGameNavCommandPartial(int32_t& spawnSequence)
{
    const V3 at = worldPoint();
    return spawnCommand<NavFixedPoint>(spawnSequence, [&](NavFixedPoint* c) { c->setup(at, orientation); });
}

EditorNavCameraRelative::EditorNavCameraRelative()
{
    editorSkin = editorIcon(u"editor_icons:2");
}

NavCommand* EditorNavCameraRelative::spawnInGameNavCommandPartial(int32_t& spawnSequence)
{
    // The same conversion as for the fixed point. Only the runtime class differs, so a change to
    // worldPoint moves both kinds.
    const V3 at = worldPoint();
    return spawnCommand<NavLevelPoint>(spawnSequence, [&](NavLevelPoint* c) { c->setup(at, orientation); });
}
