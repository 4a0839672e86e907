// Young creature placements.
#include "game/level/placements/EditorQuobling.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/creatures/Quobling.h"

// Makes the two kinds of young creature, each from its own placement class with its own editor
// icon. The scuba placement derives from EditorEnemy directly, so a change to EditorQuobling does
// not reach it.
ZEQ_REGISTER_CLASS_ID(EditorQuobling, EditorEnemy, 0x337e32e7);
ZEQ_REGISTER_CLASS_ID(EditorQuoblingScuba, EditorEnemy, 0xd51b5555);

EditorQuobling::EditorQuobling()
{
    pSkin = editorIcon(u"quobling:0");
}

Enemy* EditorQuobling::spawnInGameEnemyPartial(int32_t& spawnSequence)
{
    return spawnConstructed<Quobling>(spawnSequence, [](Quobling* q) { q->construct(); });
}

EditorQuoblingScuba::EditorQuoblingScuba()
{
    pSkin = editorIcon(u"quoblingScuba:0");
}

Enemy* EditorQuoblingScuba::spawnInGameEnemyPartial(int32_t& spawnSequence)
{
    return spawnConstructed<QuoblingScuba>(spawnSequence, [](QuoblingScuba* q) { q->construct(); });
}
