// The crystal's placement.
#include "game/level/placements/EditorCrystal.h"

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "engine/core/properties/PropertySubObject.h"
#include "game/level/model/EditorDrawing.h"
#include "game/level/model/EditorInput.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/LevelEditing.h"
#include "game/session/GameController.h"

// Spawns a scenery crystal tied to its placement by editor id, and lets the editor choose where
// along the camera rail it leaves. The rail record is shared: it is saved with the placement,
// drawn as a link, changed by the A key and read by the crystal through the CrystalPlacement
// getters.
ZEQ_REGISTER_CLASS_ID(EditorCrystal, A99Object, 0xfafc8d09);

EditorCrystal::EditorCrystal()
{
    pSkin = editorIcon(u"crystal:0");
}

void EditorCrystal::addPropertiesTo(PropertyContainer* container)
{
    EditorObject::addPropertiesTo(container);
    container->addChild(new PropertySubObject(u"disappearRail", 0, disappearRail));
}

ZeqBase* EditorCrystal::spawnInGameObject(int32_t& spawnSequence)
{
    // The steps of EditorEnemy's spawnConstructed are written out because this class does not
    // derive from it. The order is the same: register, construct, post-replicate, record.
    auto* crystal = new CrystalScenery;
    NetRoleBase::current()->registerObject(crystal, 0);
    crystal->construct(editorObjectUID);
    crystal->netCallPostReplicate();
    crystal->netCallPostReplicateTree();
    runtime_addSpawnedObject(spawnSequence, crystal);
    return crystal;
}

ZeqBase* EditorCrystal::getSpawnedObjectList()
{
    GameController* gc = GameController::current();
    // Without a game controller there is no list and the result is null.
    return gc ? gc->enemyLayer : nullptr;
}

void EditorCrystal::render()
{
    A99Object::render();
    disappearRail.drawEditorLink(this);
}

bool EditorCrystal::onEvent(ObjectEvent* event)
{
    if (event && event->type == EVENT_KEY && editorKeyPressed(DIK_A, MODIFIERS_NONE)) {
        // With no edited level the key is not consumed and goes on to the base handler.
        if (EditorLevel* level = editedLevel()) {
            disappearRail.activationLength = level->getNearestRailDistance(editorPointer(this));
            return true;
        }
    }
    return A99Object::onEvent(event);
}
