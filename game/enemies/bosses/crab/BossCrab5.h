// The crab boss's body: a large crab of five pictures drawn over the boss, four of which crack
// one after another as it loses health (five damage stages). Each stage change breaks one piece
// (its broken picture, glass splinters and a red spray at the piece), leaves a power-up (stages 1
// and 3) or a weapon gift (stages 2 and 4) that the server makes, and shakes the view. Shots that
// do not kill ricochet. Its death wipes every enemy shot from the screen and ends in a large
// explosion; it drops a power-up and forty coins. The body has no script of its own: the boss the
// game fields is BossCrab5Launcher, which adds the arms, the flight and the attacks.
//
// Construct call: the target only. State: the staged group leader's (its full health last).
#pragma once

#include "engine/media/graphics/Renderable.h"
#include "game/effects/LoopingSound.h"
#include "game/enemies/EnemyDamageStage.h"

class BossCrab5 : public EnemyGroupDamageStage
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t STAGES = 5;
    static constexpr int32_t BODY_PARTS = 5;
    static constexpr int32_t POINTS = 275000;
    static constexpr float CIRCLE_RADIUS = 100.0f;
    static constexpr float CIRCLE_Y = 20.0f;
    static constexpr uint32_t WEAK_KINDS = 8;
    static constexpr uint32_t RESISTED_KINDS = 128;

    BossCrab5();
    // The engine fades out over a quarter second.
    ~BossCrab5() override;

    using Enemy::construct;
    // Sender (every peer runs the body).
    void construct();

    void local_construct() override;
    void tick(double time, double dt) override;
    // The boss, then the five pieces in order.
    void render() override;
    void netPostReplicate() override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    void local_onKilled(GameObject* killer) override;
    void updateDamageStageSkin() override;
    void onDamageStageChanged() override;
    ClassRecord* callClass(EnemyCall call) const override;

    // The frame of "bossCrab5Body" each piece shows at a stage (0 intact to 4).
    static int32_t partFrame(int32_t part, int32_t stage);
    // Where a stage's piece breaks, from the boss's position (stages 1 to 4).
    static V3 breakPoint(int32_t stage);

    LoopingSound engineSound;
    Renderable bodyParts[BODY_PARTS];
};
