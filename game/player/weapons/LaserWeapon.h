// The laser weapon: its power goes into the emitters it builds when the level is set (more of
// them, and stronger kinds, as the level rises); each shot is one ray per emitter on the server.
#pragma once

#include "game/player/weapons/Weapon.h"

class LaserWeapon : public Weapon
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t TYPE = 2;

    LaserWeapon();

    void shoot() override;
    void local_fire(const V3& at, float angle) override;
    void setPowerLevel(int32_t level) override;
};

KZ5_DECLARE_WEAPON_CALL(RPCLaserWeaponFire, RPCWeaponFire);
KZ5_DECLARE_WEAPON_CALL(RPCLaserWeaponSetPowerLevel, RPCWeaponSetPowerLevel);
