/*
 * Resolves the uid in the current level when the call executes; without a level, or when no
 * A99Object has that uid, nothing happens.
 */
#include "support/LevelFireCall.h"

#include "game/level/model/A99Object.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorTriggerPoint.h"

ZEQ_REGISTER_CLASS(RPCTestLevelFire, RPC);

void RPCTestLevelFire::execute()
{
    EditorLevel* level = EditorLevel::current();
    auto* placement = level ? dynamic_cast<A99Object*>(level->findReferencedObject(uid)) : nullptr;
    if (!placement) return;
    if (auto* trigger = dynamic_cast<EditorTriggerPoint*>(placement)) {
        trigger->fire();
        return;
    }
    int32_t sequence = 0;
    // When the spawn gives null, the list stays as it was.
    if (ZeqBase* made = placement->spawnInGameObject(sequence)) placement->getSpawnedObjectList()->netAddChild(made);
}
