// The cave boss's placement.
#include "game/level/placements/EditorBossCave.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/bosses/cave/BossCaveSpitter.h"

// Spawns the cave boss as a BossCaveSpitter through spawnConstructed, which registers it, runs the
// argument-free construct call, post-replicates it and records it under the sequence.
ZEQ_REGISTER_CLASS_ID(EditorBossCave, EditorEnemy, 0xcd9e4d5b);

EditorBossCave::EditorBossCave()
{
    pSkin = editorIcon(u"bossCave:0");
}

Enemy* EditorBossCave::spawnInGameEnemyPartial(int32_t& spawnSequence)
{
    return spawnConstructed<BossCaveSpitter>(spawnSequence, [](BossCaveSpitter* b) { b->construct(); });
}
