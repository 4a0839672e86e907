// Coins: the falling coin that enemies drop (three values, bouncing off the screen's sides and
// floor) and the floating coin of broken shells and feathers (drifting, with a lifetime).
#pragma once

#include "game/projectiles/pickups/Collectible.h"

class CollectibleCoin : public Collectible
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t NOT_SPAWNED = 3;

    CollectibleCoin();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;
    void collect(CollisionCircle* circle) override;
    void spawnAsDrop(int32_t variant, const V3& at) override;
    virtual void local_spawn(int32_t type, float x, float y, float z);

    // Senders (every peer).
    void spawn(int32_t type, float x, float y, float z = 0.0f);
    void syncMotion();
    void local_syncMotion(float x, float y, float vx, float vy);

    V3 acceleration{0.0f, -256.0f, 0.0f};
    int32_t coinType = NOT_SPAWNED;
    std::vector<Skin*> frames;
    float animationPhase;
    V3 velocity;
};

class CollectibleFloatingCoin : public Collectible
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t NOT_SPAWNED = 4;

    CollectibleFloatingCoin();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;
    void collect(CollisionCircle* circle) override;
    void spawnAsDrop(int32_t variant, const V3& at) override;
    virtual void local_spawn(int32_t type, float x, float y, float z, float vx, float vy);

    // Sender (every peer).
    void spawn(int32_t type, float x, float y, float vx, float vy, float z = 0.0f);

    int32_t coinType = NOT_SPAWNED;
    std::vector<Skin*> frames;
    float animationPhase;
    V3 velocity;
    double lifetime = 60.0;
};

// What both coins do when taken: the coin sound and the wave's count.
void collectCoinEffects(const V3& at);
// Every peer, for a type the item's table lacks: fatal where the item was made (the server),
// logged and the item dropped where the type came over the network.
void rejectPickupType(Collectible* item, int32_t type, const char* function);
