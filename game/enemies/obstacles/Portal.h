// The spinning blue black hole of the black-holes wave: an optional enemy that grows in over its
// first second, turns a quarter turn a second in step with every other portal, and leaves in a
// burst of blue sparks once no required enemy has been left for two seconds. Its health is never
// set, so shots strike it without effect; it stays out of the statistics.
//
// Construct and vanish calls: the target only.
#pragma once

#include "game/enemies/Enemy.h"

class Portal : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    Portal();

    // Sender (every peer runs the body).
    void construct();

    void local_construct() override;
    void tick(double time, double dt) override;
    void local_vanish() override;
    ClassRecord* callClass(EnemyCall call) const override;
};
