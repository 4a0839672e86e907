// Placements of the main creature's young and of its diving kind.
#pragma once

#include "game/level/placements/EditorEnemy.h"

class EditorQuobling : public EditorEnemy
{
    ZEQ_DECLARE_CLASS();

public:
    EditorQuobling();
    Enemy* spawnInGameEnemyPartial(int32_t& spawnSequence) override;
    bool canSpawn() const override { return true; }
};

class EditorQuoblingScuba : public EditorEnemy
{
    ZEQ_DECLARE_CLASS();

public:
    EditorQuoblingScuba();
    Enemy* spawnInGameEnemyPartial(int32_t& spawnSequence) override;
    bool canSpawn() const override { return true; }
};
