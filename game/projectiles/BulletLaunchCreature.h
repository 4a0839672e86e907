// Creatures hurled at the ships as shots: they fly straight, spin, scream once when thrown and
// shed a few feathers on the way. The young and the grown creature differ only in picture, reach,
// scream and feathers.
#pragma once

#include "game/projectiles/Bullet.h"

// What both creatures share; not a class of its own in the registry.
class HurledCreature : public Bullet
{
public:
    struct Kind {
        const char16_t* skin;
        float hitRadius;
        const char16_t* screams;
        uint32_t featherOdds;
        int32_t featherKind;
    };

    explicit HurledCreature(const Kind& kind);

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;

    virtual void local_launch(const V3& at, float angle, float launchSpeed);

    const Kind& kind;
    double featherTimer = 0.0;
    double featherInterval = 0.05;
    float speed = 0.0f;
    float spin;
};

class BulletLaunchQuobling : public HurledCreature
{
    ZEQ_DECLARE_CLASS();

public:
    BulletLaunchQuobling();
    void launch(const V3& at, float angle, float launchSpeed);
};

class BulletLaunchQuoblin : public HurledCreature
{
    ZEQ_DECLARE_CLASS();

public:
    BulletLaunchQuoblin();
    void launch(const V3& at, float angle, float launchSpeed);
};
