// The ion weapon: volleys of accelerating ion shots that grow by pairs of side shots spreading
// out from the heading, the stronger shot taking over shot by shot as the level rises.
#pragma once

#include "game/player/weapons/Weapon.h"

class IonWeapon : public Weapon
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t TYPE = 0;

    IonWeapon();

    void local_fire(const V3& at, float angle) override;
};

KZ5_DECLARE_WEAPON_CALL(RPCIonWeaponFire, RPCWeaponFire);
