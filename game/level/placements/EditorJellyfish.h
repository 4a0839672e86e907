// The jellyfish's placement.
#pragma once

#include "game/level/placements/EditorEnemy.h"

// A placement that reports itself able to spawn and makes a jellyfish when fired.
class EditorJellyfish : public EditorEnemy
{
    ZEQ_DECLARE_CLASS();

public:
    EditorJellyfish();
    Enemy* spawnInGameEnemyPartial(int32_t& spawnSequence) override;
    bool canSpawn() const override { return true; }
};
