// The fork weapon: a fan of fork shots that opens and closes over a four-volley rhythm, growing
// by pairs with the level while the stronger shot takes over.
#pragma once

#include "game/player/weapons/Weapon.h"

class ForkWeapon : public Weapon
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t TYPE = 6;

    ForkWeapon();

    void local_fire(const V3& at, float angle) override;
};

KZ5_DECLARE_WEAPON_CALL(RPCForkWeaponFire, RPCWeaponFire);
