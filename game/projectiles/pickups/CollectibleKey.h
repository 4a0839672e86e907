// The key: a glowing pickup that falls and bounces like a coin. Its own player's machine counts
// it in the profile.
#pragma once

#include "game/projectiles/pickups/Collectible.h"

class CollectibleKey : public Collectible
{
    ZEQ_DECLARE_CLASS();

public:
    CollectibleKey();
    ~CollectibleKey() override;

    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;
    void collect(CollisionCircle* circle) override;
    void spawnAsDrop(int32_t variant, const V3& at) override;
    virtual void local_spawn(float x, float y, float z);

    // Senders (every peer).
    void spawn(float x, float y, float z = 0.0f);
    void syncMotion();
    void local_syncMotion(float x, float y, float vx, float vy);

    V3 acceleration{0.0f, -256.0f, 0.0f};
    std::vector<Skin*> frames;
    V3 velocity;
    float animationPhase;
    Renderable* glow;
};
