// The start weapon of every ship: fast streak shots in a fan that widens with the power level,
// its side pairs breathing in and out over a 32-volley cycle. From level 20 only the rhythm
// quickens.
#pragma once

#include "game/player/weapons/Weapon.h"

class HypergunWeapon : public Weapon
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t TYPE = 10;
    static constexpr float SHOT_SPEED = 1500.0f;

    HypergunWeapon();

    void setPowerLevel(int32_t level) override;
    void local_fire(const V3& at, float angle) override;

    // The wobble of a pair at a volley count: 0.05 sin(n pi k) with k = (count mod 32) / 32, for
    // n = 8 (the inner pair), 4 and 2 (the outer pairs).
    static float wobble(int32_t counter, int32_t n);
};

KZ5_DECLARE_WEAPON_CALL(RPCHypergunWeaponFire, RPCWeaponFire);
KZ5_DECLARE_WEAPON_CALL(RPCHypergunWeaponSetPowerLevel, RPCWeaponSetPowerLevel);
