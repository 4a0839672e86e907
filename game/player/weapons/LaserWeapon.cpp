// The laser weapon's emitter layouts by level, its shot and its sound.
#include "game/player/weapons/LaserWeapon.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/net/NetRole.h"
#include "game/player/weapons/emitters/OutletLaser.h"

// Keeps the weapon's power in child emitters instead of in bullets. Setting the level rebuilds
// those children with the mounts, turns and strengths for that level; shoot() then walks over them
// and fires each laser outlet. local_fire() adds only the sound, so the rays depend on
// setPowerLevel() having run before.
ZEQ_REGISTER_CLASS(LaserWeapon, Weapon);
// Known by id only: shots and levels travel as the base's calls.
ZEQ_REGISTER_CLASS(RPCLaserWeaponFire, RPC);
ZEQ_REGISTER_CLASS(RPCLaserWeaponSetPowerLevel, RPC);

namespace
{

constexpr float SMALL_TURN = 0.024543693f; // pi / 128
constexpr float WIDE_TURN = 0.049087387f;  // pi / 64

// Any strength other than 1 to 3 gives the plain OutletLaser; strength 0 relies on this.
OutletLaser* newOutlet(int32_t strength)
{
    switch (strength) {
    case 1:
        return new OutletLaser1;
    case 2:
        return new OutletLaser2;
    case 3:
        return new OutletLaser3;
    default:
        return new OutletLaser;
    }
}

// A pair, minus side first.
void addPair(Weapon* weapon, int32_t strength, float a, float b, float turn)
{
    addLaserOutlet(weapon, newOutlet(strength), V3(a, -b, 0.0f), -turn);
    addLaserOutlet(weapon, newOutlet(strength), V3(a, b, 0.0f), turn);
}

} // namespace

LaserWeapon::LaserWeapon()
{
    weaponType = TYPE;
    fireInterval = 0.35;
    heatPerShot = 0.175f;
}

void LaserWeapon::setPowerLevel(int32_t level)
{
    Weapon::setPowerLevel(level);
    // The old emitters go before new ones are built, or each level change would add to the last
    // layout. This also comes before the negative check, so a negative level ends with no
    // emitters.
    netDeleteChildren();
    if (level < 0) return;
    if (level < 4) {
        addLaserOutlet(this, newOutlet(level), V3(12.0f, 0.0f, 0.0f), 0.0f);
    } else if (level < 8) {
        // Levels 4 to 7 map to pair strengths 0 to 3; level 6 gives two OutletLaser2 beside an
        // OutletLaser3 in the centre.
        addPair(this, level - 4, 5.0f, 10.0f, SMALL_TURN);
        addLaserOutlet(this, new OutletLaser3, V3(12.0f, 0.0f, 0.0f), 0.0f);
    } else {
        const int32_t outer = level == 8 ? 0 : level == 9 ? 1 : level < 20 ? 2 : 3;
        addPair(this, outer, -10.0f, 20.0f, WIDE_TURN);
        addPair(this, 3, 5.0f, 10.0f, SMALL_TURN);
        addLaserOutlet(this, new OutletLaser3, V3(12.0f, 0.0f, 0.0f), 0.0f);
    }
}

void LaserWeapon::shoot()
{
    Weapon::shoot();
    // The cast skips children that are not laser outlets. Recoil is applied once per shot, however
    // many outlets fire.
    for (ChildIterator it(this); !it.bDone; it.next())
        if (auto* outlet = dynamic_cast<OutletLaser*>(it.current)) outlet->server_onFire();
    recoilShip(-8.0f, 4.0f);
}

void LaserWeapon::local_fire(const V3& at, float)
{
    playFireSound(u"laserWeaponSound", at, soundPitchOffset(getPowerLevel()));
}
