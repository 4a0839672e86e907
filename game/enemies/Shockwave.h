// The invisible, growing blast of a player's explosion. The server grows it and hits each enemy
// circle that was on screen when it began, once, with a damage that moves linearly from its
// start to its end value as it grows; every peer applies the same hits.
#pragma once

#include "game/level/GameObject.h"

class Shockwave : public GameObject
{
    ZEQ_DECLARE_CLASS();

public:
    Shockwave();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    virtual void local_construct(PlayerInfo* owner, const V3& at, float newRadius, int32_t newDamageStart,
                                 int32_t newDamageEnd, int32_t newDamageKinds, double newGrowthRate);
    void local_hit(CollisionCircle* circle, int32_t amount, const V3& at);

    // Senders (every peer).
    void construct(PlayerInfo* owner, const V3& at, float newRadius, int32_t newDamageStart, int32_t newDamageEnd,
                   int32_t newDamageKinds, double newGrowthRate);
    void hit(CollisionCircle* circle, int32_t amount, const V3& at);

    // Server: made, registered, constructed, replicated and filed with the player's shots.
    // Null without an owner or a server role.
    static Shockwave* launch(PlayerInfo* owner, const V3& at, float radius, int32_t damageStart, int32_t damageEnd,
                             int32_t damageKinds, double growthRate);

    // Server only: one node per enemy circle the wave may still hit.
    ZeqBase targets;
    int32_t damageKinds = 0;
    float radius = 0.0f;
    int32_t damageStart = 0;
    int32_t damageEnd = 0;
    double growthRate = 0.0;
    float progress = 0.0f;
};
