// The placement of the cave boss.
#pragma once

#include "game/level/placements/EditorEnemy.h"

// Declares a placement that can spawn and reports its enemy as a boss, which makes its wave a boss
// fight.
class EditorBossCave : public EditorEnemy
{
    ZEQ_DECLARE_CLASS();

public:
    EditorBossCave();
    Enemy* spawnInGameEnemyPartial(int32_t& spawnSequence) override;
    bool canSpawn() const override { return true; }
    bool placesBoss() const override { return true; }
};
