// The placement of the scripted jellyfish boss.
#pragma once

#include "game/level/placements/EditorEnemy.h"

// Overrides the base's refusal to spawn and its answer about bosses, so this kind can be fired and
// counts as one.
class EditorBossJellyfish : public EditorEnemy
{
    ZEQ_DECLARE_CLASS();

public:
    EditorBossJellyfish();
    Enemy* spawnInGameEnemyPartial(int32_t& spawnSequence) override;
    bool canSpawn() const override { return true; }
    bool placesBoss() const override { return true; }
};
