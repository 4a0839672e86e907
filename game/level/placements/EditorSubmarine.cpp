// The submarine's placement.
#include "game/level/placements/EditorSubmarine.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/properties/PropertyContainer.h"
#include "game/enemies/levelbound/Submarine.h"

// Records one flip flag on top of EditorEnemy's properties and spawns a submarine that is told
// only the UID of its placement.
ZEQ_REGISTER_CLASS_ID(EditorSubmarine, EditorEnemy, 0x9ec1764b);

EditorSubmarine::EditorSubmarine()
{
    pSkin = editorIcon(u"submarine:0");
}

void EditorSubmarine::addPropertiesTo(PropertyContainer* container)
{
    EditorEnemy::addPropertiesTo(container);
    PropertyContainer::addBool(bFlipHorizonal, container, u"bFlipHorizonal");
}

Enemy* EditorSubmarine::spawnInGameEnemyPartial(int32_t& spawnSequence)
{
    // Copied to a local so that the lambda holds the number itself and not a pointer to this
    // placement.
    const int32_t uid = editorObjectUID;
    return spawnConstructed<Submarine>(spawnSequence, [uid](Submarine* s) { s->construct(uid); });
}
