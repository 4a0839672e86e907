// The placement of an invisible carrier that only follows its navigator, for other placements'
// commands to hang on (their pAttachedFormation).
#pragma once

#include "game/level/placements/EditorEnemy.h"

class EditorPlainEnemy : public EditorEnemy
{
    ZEQ_DECLARE_CLASS();

public:
    EditorPlainEnemy();
    Enemy* spawnInGameEnemyPartial(int32_t& spawnSequence) override;
    bool canSpawn() const override { return true; }
};
