// Attack, wait and orientation command editors.
#include "game/level/navigation/EditorNavHoldCommands.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDouble.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavLevelCommands.h"
#include "game/level/model/EditorDrawing.h"
#include "game/level/model/EditorInput.h"
#include "game/level/model/LevelEditing.h"

// Makes the three commands that keep an enemy in place, each differing only in the one value it
// hands to its runtime command. The shared spawnCommand creates and registers the command, calls
// the lambda given here, then publishes and records it, so the value is already set when the
// command is published.
ZEQ_REGISTER_CLASS_ID(EditorNavAttack, EditorNavCommand, 0xa1c74f44);
ZEQ_REGISTER_CLASS_ID(EditorNavWait, EditorNavCommand, 0x5a6a459b);
ZEQ_REGISTER_CLASS_ID(EditorNavOrient, EditorNavCommand, 0xb96a1935);

EditorNavAttack::EditorNavAttack()
{
    editorSkin = editorIcon(u"editor_icons:26");
}

void EditorNavAttack::addPropertiesTo(PropertyContainer* container)
{
    EditorNavCommand::addPropertiesTo(container);
    PropertyContainer::addInt(attackType, container, u"attackType");
}

NavCommand* EditorNavAttack::spawnInGameNavCommandPartial(int32_t& spawnSequence)
{
    // The lambda may capture this because spawnCommand calls it before returning and does not keep
    // it.
    return spawnCommand<NavAttack>(spawnSequence, [this](NavAttack* c) { c->setup(attackType); });
}

EditorNavWait::EditorNavWait()
{
    editorSkin = editorIcon(u"editor_icons:15");
}

void EditorNavWait::addPropertiesTo(PropertyContainer* container)
{
    EditorNavCommand::addPropertiesTo(container);
    container->addChild(new PropertyDouble(u"delay", 0, delay));
}

NavCommand* EditorNavWait::spawnInGameNavCommandPartial(int32_t& spawnSequence)
{
    // The delay is the wait's own value and separate from the inherited duration, which the base
    // applies afterwards and only when it is 0 or more.
    return spawnCommand<NavWait>(spawnSequence, [this](NavWait* c) { c->setup(delay); });
}

EditorNavOrient::EditorNavOrient()
{
    editorSkin = editorIcon(u"editor_icons:20");
}

void EditorNavOrient::addPropertiesTo(PropertyContainer* container)
{
    EditorNavCommand::addPropertiesTo(container);
    PropertyContainer::addFloat(orientation, container, u"orientation");
}

NavCommand* EditorNavOrient::spawnInGameNavCommandPartial(int32_t& spawnSequence)
{
    // The angle goes to the command in radians, unchanged: about 1.571 is a quarter turn.
    return spawnCommand<NavOrient>(spawnSequence, [this](NavOrient* c) { c->setup(orientation); });
}

void EditorNavWait::render()
{
    EditorNavCommand::render();
    // Shown with three decimals, so a delay of 1.5 reads "1.500 sec".
    if (LevelEditing::active())
        drawEditorText(V3(position.x + 10.0f, position.y + 10.0f, position.z), 0xff808080u, 3,
                       formatString(u"%.3lf sec", delay));
}
