// The scripted jellyfish boss's placement.
#include "game/level/placements/EditorBossJellyfish.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/bosses/jellyfish/BossJellyfishScripted.h"

// Spawns the runtime BossJellyfishScripted; its construct call runs inside spawnConstructed, after
// the object is registered and before it is post-replicated and recorded under the sequence.
ZEQ_REGISTER_CLASS_ID(EditorBossJellyfish, EditorEnemy, 0x699f5726);

EditorBossJellyfish::EditorBossJellyfish()
{
    pSkin = editorIcon(u"bossJellyfish:0");
}

Enemy* EditorBossJellyfish::spawnInGameEnemyPartial(int32_t& spawnSequence)
{
    return spawnConstructed<BossJellyfishScripted>(spawnSequence, [](BossJellyfishScripted* b) { b->construct(); });
}
