// The lightning weapon's emitters by level.
#include "game/player/weapons/LightningWeapon.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/player/weapons/emitters/OutletContinuous.h"

// Rebuilds the weapon's continuous emitters whenever the level is set, choosing their number,
// mounts and turns by level and their damage and intensity from a table. Firing itself is left to
// the base class.
ZEQ_REGISTER_CLASS(LightningWeapon, ContinuousWeapon);
// Known by id only: levels travel as the base's call.
ZEQ_REGISTER_CLASS(RPCLightningWeaponSetPowerLevel, RPC);

namespace
{

constexpr float APERTURE = 0.19634955f; // pi / 16
constexpr float TURN = 0.09817477f;     // pi / 32

// The values are per emitter. Level 6 therefore drops from 390 to 245, but its two emitters
// together carry 490.
struct Row {
    int32_t damage;
    float intensity;
};

// Levels 0 to 9, then 10 to 19.
constexpr Row ROWS[11] = {{40, 0.5f},  {90, 0.6f},  {150, 0.7f}, {220, 0.8f}, {300, 0.9f}, {390, 1.0f},
                          {245, 0.6f}, {300, 0.7f}, {360, 0.8f}, {425, 0.9f}, {495, 1.0f}};

} // namespace

LightningWeapon::LightningWeapon()
{
    weaponType = TYPE;
    fireInterval = 0.17;
    heatPerShot = 0.085f;
}

void LightningWeapon::setPowerLevel(int32_t level)
{
    Weapon::setPowerLevel(level);
    netDeleteChildren();
    if (level < 0) return;
    auto add = [this](const V3& mount, float turn, int32_t damage, float intensity) {
        addContinuousOutlet(this, new LightningOutlet, mount, turn, APERTURE, damage, intensity);
    };
    // This layout returns before the table lookup, whose last row serves only levels 10 to 19.
    if (level >= 20) {
        add(V3(20.0f, 0.0f, 0.0f), 0.0f, 500, 1.0f);
        add(V3(-15.0f, -18.0f, 0.0f), -TURN, 500, 1.0f);
        add(V3(-15.0f, 18.0f, 0.0f), TURN, 500, 1.0f);
        return;
    }
    const Row& row = ROWS[level < 10 ? level : 10];
    if (level < 6) {
        add(V3(20.0f, 0.0f, 0.0f), 0.0f, row.damage, row.intensity);
    } else {
        // The sign of the turn follows the side of the mount, so both cones point outwards.
        add(V3(10.0f, -10.0f, 0.0f), -TURN, row.damage, row.intensity);
        add(V3(10.0f, 10.0f, 0.0f), TURN, row.damage, row.intensity);
    }
}
