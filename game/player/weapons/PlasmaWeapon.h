// The plasma weapon: one emitter ahead of the ship with a wide cone, stronger at every level.
#pragma once

#include "game/player/weapons/ContinuousWeapon.h"

class PlasmaWeapon : public ContinuousWeapon
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t TYPE = 5;

    PlasmaWeapon();
    void setPowerLevel(int32_t level) override;
};

KZ5_DECLARE_WEAPON_CALL(RPCPlasmaWeaponSetPowerLevel, RPCWeaponSetPowerLevel);
