// Small pickups of the level's creatures: the plant a cave plant sheds (it swings out, sinks
// with a wobble and shrinks away) and the popcorn a corn enemy bursts into (falls off the screen).
#pragma once

#include "game/projectiles/pickups/Collectible.h"

class CollectiblePlant : public Collectible
{
    ZEQ_DECLARE_CLASS();

public:
    CollectiblePlant();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void collect(CollisionCircle* circle) override;
    virtual void local_spawn(float x, float y, float z, float angle, float distance, uint32_t colour);

    // Sender (every peer).
    void spawn(float x, float y, float angle, float distance, uint32_t colour, float z = 0.0f);

    V3 startPoint;
    V3 endPoint;
    double duration = 0.0;
    double wobbleFrequency = 0.0;
    double wobblePhase = 0.0;
    double elapsed = 0.0;
};

class CollectiblePopcorn : public Collectible
{
    ZEQ_DECLARE_CLASS();

public:
    CollectiblePopcorn();

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;
    void collect(CollisionCircle* circle) override;
    virtual void local_spawn(float x, float y, float z, float newScale);

    // Sender (every peer).
    void spawn(float x, float y, float newScale, float z = 0.0f);

    std::vector<Skin*> frames;
    V3 acceleration{0.0f, -256.0f, 0.0f};
    int32_t frameIndex = 0;
    V3 velocity;
    float spinRate;
};
