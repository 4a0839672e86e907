// The uzi: a fast hitscan scatter gun whose level decides how many emitters fire at once (two to
// nine) and how wide their cone is (a quarter turn at level 0 down to a sixteenth of a half turn
// from level 10). Each drawing peer shows a muzzle flash that flares up at every shot and fades
// within a tenth of a second.
#pragma once

#include "engine/media/animation/InterpolatedValue.h"
#include "game/player/weapons/Weapon.h"

class UziWeapon : public Weapon
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr int32_t TYPE = 11;

    UziWeapon();

    void tick(double time, double dt) override;
    void render() override;
    void shoot() override;
    void local_fire(const V3& at, float angle) override;
    void setPowerLevel(int32_t level) override;

    // The emitters a level builds and the cone they share.
    static int32_t outletCount(int32_t level);
    static float spreadFor(int32_t level);

    // In the ship's frame: its post-matrix is the ship's world matrix.
    Renderable muzzleFlash;
    InterpolatedValue flashLevel{10.0f, 2, false};
};

KZ5_DECLARE_WEAPON_CALL(RPCUziWeaponFire, RPCWeaponFire);
KZ5_DECLARE_WEAPON_CALL(RPCUziWeaponSetPowerLevel, RPCWeaponSetPowerLevel);
