// The base of the beam weapons: no projectiles, but emitters attached to the weapon as its
// children. A burst switches every emitter on and off on every peer; each shot of the fire cycle
// is a hit test that the server's emitters make, followed by the ship's recoil.
#pragma once

#include "game/player/weapons/Weapon.h"

#include <functional>

class OutletContinuous;

// What a beam weapon asks of its emitters; the continuous emitters implement it.
class BeamOutlet
{
public:
    virtual ~BeamOutlet() = default;
    // Every peer: the beam shows (or stops showing) from now on.
    virtual void setFiring(bool bFiring) = 0;
    // Server: one hit test along the beam, dealing damage when asked to.
    virtual void server_onFire(bool bDamage) = 0;
};

class ContinuousWeapon : public Weapon
{
    ZEQ_DECLARE_CLASS();

public:
    void startFiring() override;
    void stopFiring() override;
    void shoot() override;
    // Bodies of the two burst calls: each live, enabled emitter in child order.
    virtual void local_startFiring();
    virtual void local_stopFiring();

protected:
    // The power level's one emitter ahead of the ship in a cone of pi/8, made anew on every peer,
    // its damage and intensity from rows for levels 0 to 9, 10 to 19, then 20 and above. A
    // negative level leaves the weapon without an emitter.
    void setSingleOutlet(int32_t level, const std::function<OutletContinuous*()>& make, const int32_t (&damage)[12],
                         const float (&intensity)[12]);

private:
    void setEmittersFiring(bool bFiring);
};

// The two burst calls carry nothing but the weapon.
class RPCContinuousWeaponStartFiring : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCContinuousWeaponStartFiring(ZeqBase* w = nullptr) : RPC(true, true, false, w) {}
    void serialize(Packet& packet) override;
    void execute() override;
};

class RPCContinuousWeaponStopFiring : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCContinuousWeaponStopFiring(ZeqBase* w = nullptr) : RPC(true, true, false, w) {}
    void serialize(Packet& packet) override;
    void execute() override;
};
