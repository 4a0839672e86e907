// The railgun: fast machine-gun streaks in parallel from up to five barrels; the barrels beside
// the axis open and close by a few units from volley to volley, and the rhythm quickens and the
// heat drops with the level.
#pragma once

#include "game/player/weapons/Weapon.h"

class RailgunWeapon : public Weapon
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t TYPE = 7;
    static constexpr float SHOT_SPEED = 3000.0f;

    RailgunWeapon();

    void setPowerLevel(int32_t level) override;
    void local_fire(const V3& at, float angle) override;
};

KZ5_DECLARE_WEAPON_CALL(RPCRailgunWeaponFire, RPCWeaponFire);
KZ5_DECLARE_WEAPON_CALL(RPCRailgunWeaponSetPowerLevel, RPCWeaponSetPowerLevel);
