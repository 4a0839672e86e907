// The underwater jellyfish: a soft bell that swims where its navigator takes it, pulsing as it
// goes, with a curtain of tentacles waving behind it. It has no attack; it hurts by contact and
// bursts into bubbles. Both the bell and the tentacles are deformable meshes that only a rendering
// peer reshapes (one swimming cycle every 4 s); the server keeps the shape they were built with.
// JellyfishExtra is the one-point kind the jellyfish boss releases, left out of the statistics.
//
// Construct call: the target only. The hit and kill calls are the enemy's, under the class's own
// names.
#pragma once

#include "engine/media/graphics/Renderable.h"
#include "game/enemies/Enemy.h"

class MeshSkin;

class Jellyfish : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t MAX_HEALTH = 2500;
    static constexpr int32_t POINTS = 7000;
    static constexpr float CIRCLE_RADIUS = 25.0f;
    // Knots along and across the bell and the tentacle curtain.
    static constexpr int BELL_KNOTS_X = 6;
    static constexpr int BELL_KNOTS_Y = 3;
    static constexpr int TENTACLE_KNOTS = 6;
    // Swimming cycles per second.
    static constexpr float PULSE_RATE = 0.25f;

    // Builds both meshes and gives them their first shape.
    Jellyfish();

    // Sender (every peer runs the body).
    void construct();

    void tick(double time, double dt) override;
    // The tentacles first, the bell over them.
    void render() override;
    void local_construct() override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    void local_onKilled(GameObject* killer) override;
    ClassRecord* callClass(EnemyCall call) const override;

    // The two bulges' centres along the bell (0 its rear, 1 its front) at a phase of the cycle:
    // each sweeps from 1.5 back to -0.5, half a cycle apart.
    static void bulgeCentres(float phase, float& a, float& b);
    // Reshapes the bell and the tentacles for pulsePhase and hangs the tentacles behind the bell.
    void updateMeshes();

    MeshSkin* bellMesh() const;
    MeshSkin* tentacleMesh() const;

    // The tentacles; owns its mesh.
    Renderable tentacleSprite;
    // In [0, 1).
    float pulsePhase = 0.0f;
};

class JellyfishExtra : public Jellyfish
{
    ZEQ_DECLARE_CLASS();

public:
    JellyfishExtra();
};
