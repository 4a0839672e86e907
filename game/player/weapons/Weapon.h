// The gun mounted on a player's ship. The server turns the held fire button into shots: the first
// of a volley after a short start delay since the last shot and at half the heat, then one per
// fire interval; each shot charges the ship's coolant and fires the subclass's pattern on every
// peer. The weapon keeps its masked power level and, in a solo game, records its use each second.
#pragma once

#include "engine/core/text/SecureInt.h"
#include "game/level/GameObject.h"

// What a weapon needs of the ship it is mounted on, beyond the ship's state (3 = active), position
// and travel angle; the ship implements it.
class WeaponMount
{
public:
    virtual ~WeaponMount() = default;
    virtual bool isOverheated() const = 0;
    virtual float getCoolant() const = 0;
    // The ship's set-coolant call.
    virtual void setCoolant(float value) = 0;
};

class Weapon : public GameObject
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t TYPE_COUNT = 13;
    static constexpr int32_t SHIP_ACTIVE = 3;

    // A new, unregistered weapon of type 0-12 (null when its class is not part of the program);
    // fatal for any other type.
    static Weapon* createByType(int32_t type);

    void tick(double time, double dt) override;
    void netSerializeState(Packet& packet) override;
    virtual void shoot();
    virtual void startFiring() {}
    virtual void stopFiring() {}
    // Body of the owner call: the owner, then power level 0, on every peer.
    virtual void setPlayerOwner(PlayerInfo* player);
    // The subclass's fire pattern, on every peer.
    virtual void local_fire(const V3& at, float angle) {}
    // Body of the power-level call; a solo game's server keeps the level in the current profile.
    virtual void setPowerLevel(int32_t level);

    // Senders (every peer).
    void fire(const V3& at, float angle);
    void netSetPlayerOwnerAndLevel(PlayerInfo* player);
    void netSetPowerLevel(int32_t level);

    int32_t getPowerLevel() const { return powerLevel.get(); }
    // The owner's ship while it exists (ships are absent while their player is dead).
    GameObject* getShip() const;

    int32_t weaponType = TYPE_COUNT;
    double fireInterval = 1.0;
    double startDelay = 0.15;
    double lastShotTime = 0.0;
    double timeSinceShot = 0.0;
    float heatPerShot = 0.0f;
    bool bFiring = false;
    SecureInt powerLevel{-1};
    double statisticsTimer = 0.0;
    double statisticsPeriod = 1.0;

private:
    void shootWithHeat(double time, float heat);
    void recordUse(double dt);
};
