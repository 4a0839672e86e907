// The armoured barrier pieces the waves place as cover: five kinds, each with a fixed sprite,
// health, points, hit pitch and three circles in a row. A barrier shows its wear on a strip of
// lights over its middle, one frame of "barrier5damageLeds" per damage stage, tinted from green
// through yellow to red. Like the cracking obstacle it is moved by its navigator, may be bent
// (the lights stay straight), vanishes when its parent goes, grows tougher with the planet, takes
// no more than 500 of a hit, stays out of the statistics and may carry a key. Glop and corn shots
// hurt it less, kind-16 shots more.
//
// Construct calls, after the target: the parent as an object reference, then healthFactor, scale,
// bend and rotationOffset as 16-bit floats.
// State after the staged enemy's: the parent reference, bParentSet as a bit, bend and
// rotationOffset as 16-bit floats.
#pragma once

#include "engine/media/graphics/Renderable.h"
#include "game/enemies/EnemyDamageStage.h"
#include "game/enemies/obstacles/ObstacleKit.h"

#include <cstdint>

class Skin;
class Texture;

class Barrier5 : public EnemyDamageStage
{
    ZEQ_DECLARE_CLASS();

public:
    // A circle of a kind: its radius at its offset in the barrier's frame.
    struct Circle {
        float radius;
        float x, y;
    };
    // What tells the five kinds apart.
    struct Kind {
        const char16_t* sprite;
        int32_t baseHealth;
        int32_t points;
        float impactPitch;
        float ledScale;
        float powerupChance;
        Circle circles[3];
    };

    Barrier5();

    using EnemyDamageStage::local_construct;
    virtual void local_construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset);
    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;
    void local_onHit(GameObject* attacker, const V3& at, bool killed) override;
    void local_onKilled(GameObject* killer) override;
    void local_vanish() override;
    void updateDamageStageSkin() override;
    ClassRecord* callClass(EnemyCall call) const override;

    int32_t baseHealth = 0;
    float impactPitch = 0.0f;
    Skin* typeSprite = nullptr;
    float ledScale = 1.0f;
    obstacle::Mount mount{this};
    Texture* ledSheet;
    // The strip of lights, drawn over the barrier.
    Renderable ledPart;

protected:
    // A kind's construct body: the barrier's, then the kind's circles.
    void constructKind(const Kind& kind, ZeqBase* parent, float healthFactor, float scale, float bend,
                       float rotationOffset);
    void setKind(const Kind& kind);
};

class Barrier5Type0 : public Barrier5
{
    ZEQ_DECLARE_CLASS();

public:
    Barrier5Type0();
    // Sender (every peer runs the body).
    void construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset);
    using Barrier5::local_construct;
    void local_construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset) override;
};

class Barrier5Type1 : public Barrier5
{
    ZEQ_DECLARE_CLASS();

public:
    Barrier5Type1();
    void construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset);
    using Barrier5::local_construct;
    void local_construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset) override;
};

class Barrier5Type2 : public Barrier5
{
    ZEQ_DECLARE_CLASS();

public:
    Barrier5Type2();
    void construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset);
    using Barrier5::local_construct;
    void local_construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset) override;
};

class Barrier5Type3 : public Barrier5
{
    ZEQ_DECLARE_CLASS();

public:
    Barrier5Type3();
    void construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset);
    using Barrier5::local_construct;
    void local_construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset) override;
};

class Barrier5Type4 : public Barrier5
{
    ZEQ_DECLARE_CLASS();

public:
    Barrier5Type4();
    void construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset);
    using Barrier5::local_construct;
    void local_construct(ZeqBase* parent, float healthFactor, float scale, float bend, float rotationOffset) override;
};
