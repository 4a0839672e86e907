// The gun mounted on a player's ship. The server turns the held fire button into shots: the first
// of a volley after a short start delay since the last shot and at half the heat, then one per
// fire interval; each shot charges the ship's coolant and fires the subclass's pattern on every
// peer. The weapon keeps its masked power level and, in a solo game, records its use each second.
#pragma once

#include "engine/core/stream/RPC.h"
#include "engine/core/text/SecureInt.h"
#include "game/level/GameObject.h"

class Bullet;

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
    // The ship's recoil call: the ship is kicked back by `amount` and recovers at `rate` per second.
    virtual void recoil(float amount, float rate) {}
};

class Weapon : public GameObject
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t TYPE_COUNT = 13;
    static constexpr int32_t SHIP_ACTIVE = 3;

    // A new, unregistered weapon of type 0-12; fatal for any other type, and for a type whose
    // class the program does not hold.
    static Weapon* createByType(int32_t type);
    // A new weapon's first steps, inside a body every peer runs after registering it: its owner
    // (which sets level 0), its post-replication calls, then the level it is to have.
    static void arm(Weapon* weapon, PlayerInfo* owner, int32_t level);
    // The class name of a type 0-12 (null for any other).
    static const char16_t* className(int32_t type);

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
    // The power level's share of the top rate, P / 10 within 0..1 (single precision).
    static float levelFactor(int32_t level);
    // Both frequency offsets of the fire sound for the ion, neutron, fork, hypergun and corn
    // weapons: 0.5 c - 0.25 (factor 0.75 at level 0 up to 1.25 from level 10).
    static float soundPitchOffset(int32_t level);
    // A muzzle offset (f along the heading h, s across it) from the fire point.
    static V3 muzzlePoint(const V3& at, float h, float f, float s);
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

    // Only in the classes whose patterns alternate or wobble: counts the volleys, and travels
    // with the weapon's state so a peer that joins later agrees.
    bool bHasShotCounter = false;
    int32_t shotCounter = 0;

protected:
    // Parts of a fire pattern, in the order every peer runs them. `registerShot` gives a new shot
    // the next free id; `placeShot` (after its launch) runs its post-replication steps and files it
    // in the player-shot layer.
    static void registerShot(Bullet* shot);
    static void placeShot(Bullet* shot);
    // The owner's ship's recoil call, when the ship is there.
    void recoilShip(float amount, float rate);
    void countVolley();
    // Drawing peers: the named fire sound at the fire point, both offsets equal.
    static void playFireSound(const UString& name, const V3& at, float pitchOffset);

private:
    void shootWithHeat(double time, float heat);
    void recordUse(double dt);
};

// The fire call: x, y and the heading travel as 16-bit floats, z does not (0 on every peer,
// the sender included). Weapon classes with a pattern of their own register copies of it
// under their own names; the shot still travels as this class.
class RPCWeaponFire : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCWeaponFire(ZeqBase* w = nullptr, const V3& p = V3(), float a = 0.0f)
        : RPC(true, true, false, w), x(p.x), y(p.y), angle(a)
    {
    }
    void serialize(Packet& packet) override;
    void execute() override;
    float x;
    float y;
    float angle;
};

// The power-level call: the plain level as a signed variable-length integer.
class RPCWeaponSetPowerLevel : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCWeaponSetPowerLevel(ZeqBase* w = nullptr, int32_t l = 0) : RPC(true, true, false, w), level(l) {}
    void serialize(Packet& packet) override;
    void execute() override;
    int32_t level;
};

// Declares a weapon class's registered copy of one of the calls above.
#define KZ5_DECLARE_WEAPON_CALL(Name, Base)                                                                            \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
        ZEQ_DECLARE_CLASS();                                                                                           \
                                                                                                                       \
    public:                                                                                                            \
        using Base::Base;                                                                                              \
    }
