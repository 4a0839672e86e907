// The overlord: a giant quoblin in a cook's apron, drawn from six sprites at its origin (apron,
// two bending legs, two side limbs, body) that breathes with a slow rise, fall and squash, flaps
// its apron, scatters feathers where it is hit and dies in a burst of feathers that clears every
// enemy shot. It moves only as its own navigator carries it and has no attack of its own: the
// fighting form is BossOverlordBeam.
//
// Construct call: the target only. The hit and kill calls are the enemy's, under the class's own
// names. State after the enemy's: the breath phase as a 16-bit float.
#pragma once

#include "engine/media/graphics/Renderable.h"
#include "game/enemies/Enemy.h"

#include <cstdint>
#include <limits>

class BendQuad;
class Texture;

class BossOverlord : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t MAX_HEALTH = 140000;
    static constexpr int32_t POINTS = 140000;
    // Breaths per second, and the rate of the apron's frames (cycles per second).
    static constexpr float BREATH_RATE = 0.5f;
    static constexpr float APRON_RATE = 4.0f;

    BossOverlord();

    // Sender.
    void construct();

    void tick(double time, double dt) override;
    // Apron, legs, limbs, body, then the enemy's own drawing.
    void render() override;
    void netSerializeState(Packet& packet) override;
    // Also places every part by the boss's world matrix.
    void updateXform() override;
    void local_construct() override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    void local_onKilled(GameObject* killer) override;
    ClassRecord* callClass(EnemyCall call) const override;
    int32_t fullHealth() const override { return maxHealth; }

    BendQuad* legSkin(int32_t i) const;
    // The apron's frame for its phase: floor(n x phase), at most n - 1.
    int32_t apronFrame() const;

    float baseScale = 1.0f;
    int32_t maxHealth = MAX_HEALTH;
    Renderable bodyPart;
    Renderable legParts[2];
    Renderable limbParts[2];
    Texture* apronSkins;
    Renderable apronPart;
    float apronPhase = 0.0f;
    float breathPhase = 0.0f;
    // Physical time of the last feather burst; the first hit always scatters.
    double lastFeatherTime = -std::numeric_limits<double>::infinity();
    // Game seconds since construction, for the state log.
    double age = 0.0;
};
