// The jellyfish's placement.
#include "game/level/placements/EditorJellyfish.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/jellyfish/Jellyfish.h"

// Makes a Jellyfish for a partial spawn by handing spawnConstructed the sequence and the construct
// call, and sets the placement's editor icon.
ZEQ_REGISTER_CLASS_ID(EditorJellyfish, EditorEnemy, 0xc3611e4f);

EditorJellyfish::EditorJellyfish()
{
    pSkin = editorIcon(u"jellyfish:0");
}

Enemy* EditorJellyfish::spawnInGameEnemyPartial(int32_t& spawnSequence)
{
    return spawnConstructed<Jellyfish>(spawnSequence, [](Jellyfish* j) { j->construct(); });
}
