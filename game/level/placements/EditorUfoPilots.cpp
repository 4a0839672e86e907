// The saucer pilots' placements.
#include "game/level/placements/EditorUfoPilots.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/enemies/saucers/UfoPilots.h"

// Each of the two placements takes its sprite from the editor's icons and, when spawned, hands
// spawnConstructed() the enemy class to create with a lambda that runs its construct(), so the
// pair differs only in icon, class id and enemy.
ZEQ_REGISTER_CLASS_ID(EditorUfoPilot2, EditorEnemy, 0xf256d754);
ZEQ_REGISTER_CLASS_ID(EditorUfoPilot4, EditorEnemy, 0xe36a09c7);

EditorUfoPilot2::EditorUfoPilot2()
{
    pSkin = editorIcon(u"ufoPilot:2");
}

Enemy* EditorUfoPilot2::spawnInGameEnemyPartial(int32_t& spawnSequence)
{
    return spawnConstructed<UfoPilotZapper>(spawnSequence, [](UfoPilotZapper* p) { p->construct(); });
}

EditorUfoPilot4::EditorUfoPilot4()
{
    pSkin = editorIcon(u"ufoPilot:4");
}

Enemy* EditorUfoPilot4::spawnInGameEnemyPartial(int32_t& spawnSequence)
{
    return spawnConstructed<UfoPilotBomber>(spawnSequence, [](UfoPilotBomber* p) { p->construct(); });
}
