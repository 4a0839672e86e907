// The placements of the two saucer pilots: the zapper and the bomber.
#pragma once

#include "game/level/placements/EditorEnemy.h"

class EditorUfoPilot2 : public EditorEnemy
{
    ZEQ_DECLARE_CLASS();

public:
    EditorUfoPilot2();
    Enemy* spawnInGameEnemyPartial(int32_t& spawnSequence) override;
    bool canSpawn() const override { return true; }
};

class EditorUfoPilot4 : public EditorEnemy
{
    ZEQ_DECLARE_CLASS();

public:
    EditorUfoPilot4();
    Enemy* spawnInGameEnemyPartial(int32_t& spawnSequence) override;
    bool canSpawn() const override { return true; }
};
