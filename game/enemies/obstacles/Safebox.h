// The armoured safe the safebox waves fly across the screen, slowly spinning at a rate every peer
// draws alike. Each damage stage shows the next frame of its sheet, throws sparks and bolts and
// shakes the camera; cracked open it lets out one free satellite per player for the ships to pick
// up. Its health grows with the planet; it is worth 10000 points.
//
// Construct call: the target only.
// State after the enemy's: full health as a variable-length integer, spinRate as a 16-bit float.
#pragma once

#include "game/enemies/EnemyDamageStage.h"

class Texture;

class Safebox : public EnemyDamageStage
{
    ZEQ_DECLARE_CLASS();

public:
    Safebox();

    // Sender (every peer runs the body).
    void construct();

    void local_construct() override;
    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    void local_onKilled(GameObject* killer) override;
    void updateDamageStageSkin() override;
    void onDamageStageChanged() override;
    ClassRecord* callClass(EnemyCall call) const override;

    Texture* safeboxSheet;
    // Radians per second, between -pi/2 and pi/2.
    float spinRate = 0.0f;
};
