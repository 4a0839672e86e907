// Carrier placements.
#include "game/level/placements/EditorPlainEnemy.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/formations/NavFollower.h"

// Makes a NavFollower for a partial spawn, passing it no settings beyond the sequence given to
// spawnConstructed, and sets the placement's editor icon.
ZEQ_REGISTER_CLASS_ID(EditorPlainEnemy, EditorEnemy, 0x33977eb1);

EditorPlainEnemy::EditorPlainEnemy()
{
    pSkin = editorIcon(u"editor_icons:23");
}

Enemy* EditorPlainEnemy::spawnInGameEnemyPartial(int32_t& spawnSequence)
{
    return spawnConstructed<NavFollower>(spawnSequence, [](NavFollower* f) { f->construct(); });
}
