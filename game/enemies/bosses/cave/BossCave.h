// The cave boss's body: a big pulsating creature drawn as a rippling mesh of the picture
// "bossCave:0", through which a bulge runs each second it moves, with squishy hits, a weapon gift
// at each of its four damage stages and an armed satellite left behind when it dies. It has no
// script and no attack of its own: the fighting form is BossCaveSpitter.
//
// Construct call: the target only. The hit and kill calls are the enemy's, under the class's own
// names. State after the enemy's: the stage reference health.
#pragma once

#include "game/effects/LoopingSound.h"
#include "game/enemies/EnemyDamageStage.h"

#include <cstdint>
#include <vector>

class MeshSkin;
class Quad;

class BossCave : public EnemyGroupDamageStage
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t STAGES = 4;
    static constexpr int32_t POINTS = 120000;
    static constexpr int32_t KNOTS = 8;
    // A bulge that runs along the body, from one end to the other in 1 / rate seconds.
    struct Bulge {
        double rate = 1.0;
        float strength = 0.1f;
        float progress = 0.0f;
        bool bReverse = false;
    };

    BossCave();
    ~BossCave() override;

    // Sender.
    void construct();

    void tick(double time, double dt) override;
    // Also starts the body's engine noise.
    void netPostReplicate() override;
    void local_construct() override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    void local_onKilled(GameObject* killer) override;
    void onDamageStageChanged() override;
    ClassRecord* callClass(EnemyCall call) const override;

    // Lays the mesh out afresh: its rest shape, the running bulges, the ripple.
    void updateMesh();
    MeshSkin* mesh() const;
    // Slides the engine noise to `volume` where it plays.
    void slideEngineVolume(float volume);

    LoopingSound engineSound;
    bool bPulseReverse = false;
    double pulseTimer = 0.0;
    float ripplePhase = 0.0f;
    Quad* sourceQuad = nullptr;
    std::vector<Bulge> pulses;
};
