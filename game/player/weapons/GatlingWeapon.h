// The gatling: rapid parallel streams of streak shots whose muzzles swap sides from volley to
// volley; higher levels add barrels and hand them stronger shots barrel by barrel. Its rhythm
// does not change with the level.
#pragma once

#include "game/player/weapons/Weapon.h"

class GatlingWeapon : public Weapon
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t TYPE = 3;
    static constexpr float SHOT_SPEED = 1000.0f;

    GatlingWeapon();

    void local_fire(const V3& at, float angle) override;
};

KZ5_DECLARE_WEAPON_CALL(RPCGatlingWeaponFire, RPCWeaponFire);
