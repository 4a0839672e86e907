// The corn weapon: a burst of heavy corn shots scattered along the ship's axis and spread around
// the heading from the shared generator, so every peer builds the same burst. Slow at level 0,
// it quickens up to level 10; level 20 exactly fires extra corns.
#pragma once

#include "game/player/weapons/Weapon.h"

class CornWeapon : public Weapon
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t TYPE = 12;
    static constexpr float SHOT_SPEED = 1500.0f;

    CornWeapon();

    void setPowerLevel(int32_t level) override;
    void local_fire(const V3& at, float angle) override;

    // The corns of one burst at a level (none below 0).
    static int32_t cornCount(int32_t level);
};

KZ5_DECLARE_WEAPON_CALL(RPCCornWeaponFire, RPCWeaponFire);
KZ5_DECLARE_WEAPON_CALL(RPCCornWeaponSetPowerLevel, RPCWeaponSetPowerLevel);
