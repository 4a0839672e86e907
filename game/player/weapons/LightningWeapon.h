// The lightning weapon: one forked-light emitter ahead of the ship, two angled outwards from
// level 6 and three from level 20, each burning the nearest enemy in its cone.
#pragma once

#include "game/player/weapons/ContinuousWeapon.h"

class LightningWeapon : public ContinuousWeapon
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t TYPE = 4;

    LightningWeapon();
    void setPowerLevel(int32_t level) override;
};

KZ5_DECLARE_WEAPON_CALL(RPCLightningWeaponSetPowerLevel, RPCWeaponSetPowerLevel);
