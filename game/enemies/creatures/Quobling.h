// The main creature's young: a small single sprite that plays its frames forth and back, recoils
// when shot, lets droppings fall down the screen when the server's attack timer says, and bursts
// into brown and yellow smoke when killed. The extra kind is worth 1 point and stays out of the
// statistics; the scuba kind wears a diving suit. Each peer animates from a phase of its own.
#pragma once

#include "engine/media/animation/InterpolatedVector.h"
#include "game/enemies/Enemy.h"

class Texture;

class Quobling : public Enemy
{
    ZEQ_DECLARE_CLASS();

public:
    Quobling();

    // Sender (every peer runs the body).
    void construct();

    void local_construct() override;
    void netPostReplicate() override;
    void tick(double time, double dt) override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    void local_onKilled(GameObject* killer) override;
    // The droppings.
    void local_fire(const V3& at, int32_t parameter) override;
    ClassRecord* callClass(EnemyCall call) const override;

    float baseScale = 1.0f;
    // Animation cycles per second.
    float animRate = 3.0f;
    Texture* animSkins;
    InterpolatedVector knockbackOffset{3, 4.0f};
    float animPhase;
};

class QuoblingExtra : public Quobling
{
    ZEQ_DECLARE_CLASS();

public:
    QuoblingExtra();
    void netPostReplicate() override;
};

class QuoblingScuba : public Quobling
{
    ZEQ_DECLARE_CLASS();

public:
    QuoblingScuba();
};
