// The fast player shot drawn as a streak: its head is the shot's position and its tail trails
// back along the flight. The server casts a ray over the front of the streak each tick and keeps
// the nearest contact; every peer is then told how far along the flight the shot struck, and the
// streak flies on, cut off at that point, until it has wholly run into the target.
#pragma once

#include "game/projectiles/Bullet.h"

class CroppedQuad;

class BulletFast : public Bullet
{
    ZEQ_DECLARE_CLASS();

public:
    BulletFast();
    ~BulletFast() override;

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;

    // Sends the launch: position x and y and the angle and speed travel, z is 0 on every peer.
    void launch(PlayerInfo* owner, const V3& at, float angle, float launchSpeed);
    virtual void local_launch(PlayerInfo* owner, const V3& at, float angle, float launchSpeed);
    void local_impact(float distance);

    // Server only (fatal elsewhere): the ray over the front of the streak against the circles
    // this shot may hit; the nearest contact sends the impact and the hit.
    void testHits();
    // The streak shown between the muzzle (while it grows out of it) and the impact point.
    void cropStreak();

    // The streak's picture; a name the content lacks leaves the shot without one.
    void setStreakSource(const UString& name);
    float sourceWidth() const;
    float streakLength() const { return lengthScale * sourceWidth(); }

    // Drawing peers: a flare at a hit point, from a named frame or sized from the stock flares.
    static void flashAt(const UString& skinName, const V3& point, uint32_t colour, float size, double rate);
    static void flashBySize(const V3& point, uint32_t colour, float size, double rate);

    bool bGrowFromMuzzle = true;
    bool bCutAtImpact = true;
    float hitLengthFactor = 0.8f;
    float bandWidth = 0.0f;
    float thickness = 1.0f;
    float lengthScale = 1.0f;
    bool bImpacted = false;
    bool bTargetsEnemies = false;
    V3 velocity;
    float impactDistance = 99999.0f;
    float distanceTravelled = 0.0f;
    float speed = 0.0f;
    CroppedQuad* streak;
};
