// What the super-weapon launcher fires. The super missile flies from the ship toward the centre of
// the play field, accelerating, and goes off within 64 units of the origin; the mine bomb stays
// where it was dropped and goes off after one second. Either explosion removes every enemy shot on
// every peer and deals 10,000 to every enemy on the server; pictures and sounds are local.
#pragma once

#include "game/effects/ExhaustParticles.h"
#include "game/level/GameObject.h"

class Texture;

class SuperMissile : public GameObject
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr float EXPLODE_RADIUS = 64.0f;

    SuperMissile();
    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;
    virtual void local_launch(PlayerInfo* owner, const V3& at);
    void local_explode();

    void launch(PlayerInfo* owner, const V3& at);

    float acceleration = 150.0f;
    ExhaustParticles exhaust{20};
    Texture* frames = nullptr;
    float animationPhase = 0.0f;
    float speed = 25.0f;
};

class SuperMine : public GameObject
{
    ZEQ_DECLARE_CLASS();

public:
    void tick(double time, double dt) override;
    virtual void local_launch(PlayerInfo* owner, const V3& at);
    void local_explode();

    void launch(PlayerInfo* owner, const V3& at);

    double fuse = 1.0;
};

// The explosion both share, at `at`, for the object that goes off: enemy shots removed on every
// peer, 10,000 to every enemy on the server, the ring, smoke (missile only), shake and sound.
void superWeaponExplode(GameObject* source, const V3& at, bool bMissile);
