// The large feather the big boss sends drifting across the play area. Ordinary shots cannot hurt
// it: they bat it about, turning it and pushing it off (the first one shakes a floating coin out
// of it); only a bomb's blast (damage kind 32) destroys it, with a pale flash. It moves by its own
// velocity, not by a navigator, and the server removes it once it has left the view moving away.
// The extra kind is worth 1 point and stays out of the statistics.
//
// Launch call, after the target:  x, y, speed, angle, scale as 16-bit floats, coinType as a
//                                 variable-length integer (0 none, 1-3 a coin's type).
// Sync call (clients only):       x, y, velocity x, y, rotation, spin as 16-bit floats.
// State after the enemy's:        velocity x, y and spin as 16-bit floats, coinType as a
//                                 variable-length integer.
// A coin type outside 0-3 is damaged data.
#pragma once

#include "engine/media/graphics/Vertex.h"
#include "game/enemies/Enemy.h"

class Feather : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t MAX_COIN_TYPE = 3;
    // The only damage kind that hurts it: a bomb's blast.
    static constexpr uint32_t DAMAGE_BLAST = 32;
    // A batted feather turns at most this fast either way (radians a second), is pushed by this
    // times the part of the shot's flight along the hit's direction, and moves on at least this
    // fast (units a second).
    static constexpr float MAX_SPIN = 6.2831853f;
    static constexpr float PUSH = 150.0f;
    static constexpr float MIN_SPEED = 75.0f;

    Feather();

    // Senders. The launch takes the place of a construct call.
    void launch(const V3& at, float speed, float angle, float size, int32_t coin);
    void sync();

    virtual void local_launch(const V3& at, float speed, float angle, float size, int32_t coin);
    // Clients: the server's motion after a batting.
    void local_sync(const V3& at, const V3& newVelocity, float newRotation, float newSpin);
    void tick(double time, double dt) override;
    // A hit without the blast's kind does no damage, whatever other kinds it carries or lacks: a
    // shot of no kind at all slips past the immunity mask.
    int32_t takeDamage(GameObject* attacker, int32_t amount, int32_t kindMask, const V3& at,
                       CollisionCircle* hitCircle) override;
    void netSerializeState(Packet& packet) override;
    void local_onHitNoDamage(GameObject* attacker, const V3& at) override;
    void local_onKilled(GameObject* killer) override;
    ClassRecord* callClass(EnemyCall call) const override;

    // Whether a feather out of view at that place, moving so, has left for good: it lies beyond an
    // edge of the area and does not move back towards it.
    static bool leftTheView(const V3& at, const V3& velocity, const FloatRect& area);

    // Units a second; z is always 0.
    V3 velocity;
    // Radians a second.
    float spin = 0.0f;
    // The coin the first harmless hit releases; 0 none.
    int32_t coinType = 0;
};

class FeatherExtra : public Feather
{
    ZEQ_DECLARE_CLASS();

public:
    FeatherExtra();
};
