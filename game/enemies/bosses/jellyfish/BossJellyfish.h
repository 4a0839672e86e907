// The giant jellyfish's body: a large bell drawn as a pulsing mesh, an engine hum, two circles
// (the bell, and the small weak spot at its front that takes a quarter more damage) and a
// container of tentacles (BossJellyfishTentacle) that move in the boss's own frame. It has no
// script of its own: BossJellyfishScripted is the boss that fights. Its death clears every enemy
// shot, frees a satellite and bursts into bubbles.
//
// Construct call: the target only. The hit and kill calls are the enemy's, under the class's own
// names. State after the enemy's: the tentacle container's reference.
#pragma once

#include "engine/media/graphics/Renderable.h"
#include "game/effects/LoopingSound.h"
#include "game/enemies/NavEnemy.h"

class MeshSkin;

class BossJellyfish : public NavEnemy
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t POINTS = 100000;
    static constexpr uint32_t WEAK_KINDS = 4;
    static constexpr int BELL_KNOTS_X = 6;
    static constexpr int BELL_KNOTS_Y = 3;
    // Pulse cycles per second.
    static constexpr float PULSE_RATE = 0.25f;
    // The weak spot's share of a hit.
    static constexpr float WEAK_SPOT_FACTOR = 1.25f;

    BossJellyfish();

    // Sender (every peer runs the body).
    void construct();

    void tick(double time, double dt) override;
    // The enemy's drawing (the tentacles among its descendants), then the bell over them.
    void render() override;
    void netSerializeState(Packet& packet) override;
    // The circles into the controller's list, then the engine hum.
    void netPostReplicate() override;
    void local_construct() override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    void local_onKilled(GameObject* killer) override;
    ClassRecord* callClass(EnemyCall call) const override;

    // A bulge's centre along the bell (0 its rear, 1 its front) at cycle position c: 1.5 down to
    // -0.5 as c runs from 0 to 1.
    static float bulgeCentre(float c);
    // Reshapes the bell for pulsePhase.
    void updateBell();
    MeshSkin* bellMesh() const;
    ZeqBase* getTentacleContainer() const { return tentacleContainer.get(); }

    ObjectRef tentacleContainer{this};
    LoopingSound engineSound;
    // The bell, placed by the boss's world matrix; owns its mesh.
    Renderable body;
    float pulsePhase = 0.0f;
    // Game seconds since construction, for the state log.
    double age = 0.0;
};
