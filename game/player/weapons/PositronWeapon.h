// The positron weapon: one writhing beam ahead of the ship, stronger at every level.
#pragma once

#include "game/player/weapons/ContinuousWeapon.h"

class PositronWeapon : public ContinuousWeapon
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t TYPE = 9;

    PositronWeapon();
    void setPowerLevel(int32_t level) override;
};

KZ5_DECLARE_WEAPON_CALL(RPCPositronWeaponSetPowerLevel, RPCWeaponSetPowerLevel);
