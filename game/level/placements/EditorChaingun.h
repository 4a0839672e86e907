// The placement of a turret: its start delay, aim time, pause between bursts, shots per burst and
// first heading.
#pragma once

#include "game/level/placements/EditorEnemy.h"

#include <cstdint>

class EditorChaingun : public EditorEnemy
{
    ZEQ_DECLARE_CLASS();

public:
    EditorChaingun();
    // After EditorEnemy's: initialDelay, acquireTargetDelay, interBurstDelay, burstCount,
    // initialHeading.
    void addPropertiesTo(PropertyContainer* container) override;
    Enemy* spawnInGameEnemyPartial(int32_t& spawnSequence) override;
    bool canSpawn() const override { return true; }

    double initialDelay = 0.0;
    double acquireTargetDelay = 0.0;
    double interBurstDelay = 0.0;
    int32_t burstCount = 1;
    // Radians.
    float initialHeading = 0.0f;
};
