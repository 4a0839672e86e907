// The weapon pickups: the gift box of one weapon type (taking it switches to that weapon, or
// raises its power when the ship carries it already) and the power-up atom (raises the power
// of the carried weapon), optionally reserved for one player. Both drift away from the
// camera's heading.
#pragma once

#include "game/projectiles/pickups/Collectible.h"

class PlayerObject;

class CollectibleGift : public Collectible
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t NOT_SPAWNED = 13;
    static constexpr int32_t TYPE_COUNT = 13;

    CollectibleGift();

    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;
    void netPostReplicate() override;
    void collect(CollisionCircle* circle) override;
    void spawnAsDrop(int32_t variant, const V3& at) override;
    virtual void local_spawn(int32_t type, float x, float y, float z);

    // Sender (every peer).
    void spawn(int32_t type, float x, float y, float z = 0.0f);

    std::vector<Skin*> boxFrames;
    std::vector<Skin*> bowFrames;
    Renderable bow;
    float animationPhase;
    int32_t weaponType = NOT_SPAWNED;
    V3 velocity;
};

class CollectiblePowerup : public Collectible
{
    ZEQ_DECLARE_CLASS();

public:
    CollectiblePowerup();

    void tick(double time, double dt) override;
    void render() override;
    void netSerializeState(Packet& packet) override;
    void collect(CollisionCircle* circle) override;
    void spawnAsDrop(int32_t variant, const V3& at) override;
    virtual void local_spawn(float x, float y, float z, PlayerInfo* player);

    // Sender (every peer).
    void spawn(float x, float y, PlayerInfo* player, float z = 0.0f);

    std::vector<Skin*> frames;
    float animationPhase;
    Renderable halo;
    V3 velocity;
};

// The velocity of a weapon pickup: away from the camera's heading at 50 + below 50 (shared draw).
V3 weaponPickupVelocity();
// The ship of the collecting player and its weapon's power level.
PlayerObject* pickupShip(PlayerInfo* player);
int32_t shipPowerLevel(const PlayerObject& ship);
// The controller's pickups: a power-up (type -1) or a gift of a weapon type, made, registered and
// spawned on the server.
ZeqBase* makeWeaponPickup(int32_t giftType, const V3& position, PlayerInfo* player);
