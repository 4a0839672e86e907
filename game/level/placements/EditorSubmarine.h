// The submarine's placement: the submarine finds it by its editorObjectUID on every peer and
// reads "bFlipHorizonal" (spelled so in the record) from it while it lives.
#pragma once

#include "game/enemies/levelbound/LevelPlacements.h"
#include "game/level/placements/EditorEnemy.h"

class EditorSubmarine : public EditorEnemy, public SubmarinePlacement
{
    ZEQ_DECLARE_CLASS();

public:
    EditorSubmarine();
    // After EditorEnemy's: "bFlipHorizonal".
    void addPropertiesTo(PropertyContainer* container) override;
    Enemy* spawnInGameEnemyPartial(int32_t& spawnSequence) override;
    bool canSpawn() const override { return true; }

    bool isFlippedHorizontally() const override { return bFlipHorizonal; }

    bool bFlipHorizonal = false;
};
