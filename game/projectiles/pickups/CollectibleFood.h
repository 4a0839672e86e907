// Food: ten kinds, falling and spinning, bouncing off the screen's sides and floor; eating it
// fills the player's food counter.
#pragma once

#include "game/projectiles/pickups/Collectible.h"

class CollectibleFood : public Collectible
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t KIND_COUNT = 10;
    static constexpr int32_t NOT_SPAWNED = 10;

    CollectibleFood();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;
    void collect(CollisionCircle* circle) override;
    void spawnAsDrop(int32_t variant, const V3& at) override;
    virtual void local_spawn(int32_t kind, float x, float y, float z);

    // Senders (every peer).
    void spawn(int32_t kind, float x, float y, float z = 0.0f);
    void syncMotion();
    void local_syncMotion(float x, float y, float vx, float vy);

    // Units and points of each kind.
    static int32_t unitsOf(int32_t kind);
    static int32_t pointsOf(int32_t kind);

    V3 acceleration{0.0f, -256.0f, 0.0f};
    int32_t foodUnits = 0;
    int32_t foodKind = NOT_SPAWNED;
    V3 velocity;
    float spinRate;
    float spinAngle;
};
