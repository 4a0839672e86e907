// The armed satellites' area shots. The flame puff is a damage sphere without a picture that
// travels 400 units in half a second, grows while its damage falls, burns away the enemy shots
// it touches and strikes every enemy circle it overlaps at its first contact. The flu glop is a
// slow animated glob that bursts on the first enemy it touches into the owner's small shockwave.
#pragma once

#include "engine/media/animation/InterpolatedVector.h"
#include "game/projectiles/Bullet.h"

#include <vector>

class Skin;

class BulletFlamethrower : public Bullet
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr float REACH = 400.0f;

    BulletFlamethrower();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;

    // Sends the launch: x, y and the angle travel, z is 0 on every peer.
    void launch(PlayerInfo* owner, const V3& at, float angle);
    virtual void local_launch(PlayerInfo* owner, const V3& at, float angle);
    // Every peer's next hit deals this damage.
    void setDamage(int32_t value);

    // The puff's radius and the damage of a test at a progress along its path.
    static float radiusAt(float progress);
    static int32_t damageAt(float progress);

    InterpolatedVector path{1, 2.0f};
    double damageTimer = 0.0;
    double damageInterval = 0.045;
};

class BulletFluGlop : public Bullet
{
    ZEQ_DECLARE_CLASS();

public:
    BulletFluGlop();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void local_hit(CollisionCircle* circle, const V3& point) override;

    // Sends the launch: x, y, the angle and the speed travel, z is 0 on every peer.
    void launch(PlayerInfo* owner, const V3& at, float angle, float launchSpeed);
    virtual void local_launch(PlayerInfo* owner, const V3& at, float angle, float launchSpeed);

    std::vector<Skin*> frames;
    float speed = 0.0f;
    float animPhase;
};
