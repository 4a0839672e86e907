// Tougher dressings of the main creature that waves place among the plain ones: the armored one
// beats its wings faster, rings like metal when hit and fires magenta bolts at a player within
// 22.5 degrees of straight down; its extra kind is worth 1 point and stays out of the statistics;
// the heavy one drops two eggs side by side. The outfit itself is the creator's choice of body and
// face.
#pragma once

#include "game/enemies/creatures/Quoblin.h"

class QuoblinArmored : public Quoblin
{
    ZEQ_DECLARE_CLASS();

public:
    QuoblinArmored();
    // The bolt at a player.
    void local_fire(const V3& at, int32_t parameter) override;
    ClassRecord* callClass(EnemyCall call) const override;

    // The shot's angle: towards the target, but never more than pi/8 off down the screen.
    static float aimWithinReach(const V3& from, const V3& target, float down);
};

class QuoblinArmoredExtra : public QuoblinArmored
{
    ZEQ_DECLARE_CLASS();

public:
    QuoblinArmoredExtra();
    void netPostReplicate() override;
};

class QuoblinHeavy : public Quoblin
{
    ZEQ_DECLARE_CLASS();

public:
    QuoblinHeavy();
    // Two eggs, side by side across the screen.
    void local_fire(const V3& at, int32_t parameter) override;
    ClassRecord* callClass(EnemyCall call) const override;
};
