// Navigation-command editors: the record and the steps every kind shares.
#include "game/level/navigation/EditorNavCommand.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertyDouble.h"
#include "engine/core/properties/PropertyEnum.h"
#include "engine/core/properties/PropertyReference.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/level/model/EditorDrawing.h"
#include "game/level/model/EditorInput.h"
#include "game/level/model/LevelEditing.h"
#include "game/level/placements/EditorEnemy.h"

ZEQ_REGISTER_CLASS_ID(EditorNavCommand, A99Object, 0x6883c76b);

EditorNavCommand::EditorNavCommand() = default;

void EditorNavCommand::addPropertiesTo(PropertyContainer* container)
{
    EditorObject::addPropertiesTo(container);
    container->addChild(
        new PropertyReference<EditorEnemy>(u"pAttachedFormation", PROP_EDITOR_REFERENCE, pAttachedFormation));
    container->addChild(new PropertyDouble(u"duration", 0, duration));
    container->addChild(
        new PropertyEnum<int32_t>(u"influenceInterpolation", 0, influenceInterpolation, INTERPOLATION_COUNT));
    PropertyContainer::addFloat(influenceRate, container, u"influenceRate");
}

// Runs the steps the kinds share: the kind's override of spawnInGameNavCommandPartial makes the
// command, then its parent, duration and ramp are set. The command is used without a null test, so
// an override has to return one.
ZeqBase* EditorNavCommand::spawnInGameObject(int32_t& spawnSequence)
{
    NavCommand* command = spawnInGameNavCommandPartial(spawnSequence);
    // The formation is searched only after the command is made, with the sequence as that step
    // left it: under sequence 3, the parent is what the formation spawned under 3.
    if (auto* formation = pAttachedFormation.as<EditorEnemy>()) {
        // A formation that spawned nothing under this sequence in the same firing (a later
        // trigger's, or one whose object has died) leaves the command in the world's frame.
        auto* parent = dynamic_cast<GameObject*>(formation->findSpawnedObject(spawnSequence));
        if (parent)
            command->setParent(parent);
        else
            ZEQ_LOG(u"Navigation command @%d: formation @%d holds no object under sequence %d; the command has no "
                    u"parent.",
                    editorObjectUID, formation->editorObjectUID, spawnSequence);
    }
    // A negative duration leaves the command with the one it was made with; 0 is still passed on.
    if (duration >= 0.0) command->setDuration(duration);
    // At interpolation 0 the ramp is left alone and influenceRate has no effect.
    if (influenceInterpolation != 0) command->setRamp(influenceInterpolation, influenceRate);
    return command;
}

// A kind that spawns must override this. Nothing is returned after ZEQ_ERROR, so the function
// relies on the macro not coming back.
NavCommand* EditorNavCommand::spawnInGameNavCommandPartial(int32_t& /*spawnSequence*/)
{
    ZEQ_ERROR(u"%s", u"Cannot create abstract in-game object.");
}

void EditorNavCommand::render()
{
    A99Object::render();
    if (!LevelEditing::active()) return;
    if (auto* formation = pAttachedFormation.as<EditorObject>())
        drawEditorGradientLine(position, formation->position, 0x40ffffffu, 0x40ffffffu);
}
