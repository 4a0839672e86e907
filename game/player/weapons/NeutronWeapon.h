// The neutron weapon: volleys of steady neutron shots flying parallel to the heading, the volley
// widening by pairs and the shots growing stronger, faster and larger with the level.
#pragma once

#include "game/player/weapons/Weapon.h"

class NeutronWeapon : public Weapon
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t TYPE = 1;

    NeutronWeapon();

    void local_fire(const V3& at, float angle) override;
};

KZ5_DECLARE_WEAPON_CALL(RPCNeutronWeaponFire, RPCWeaponFire);
