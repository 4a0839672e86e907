// The uzi's emitters by level, its shot, sound and muzzle flash.
#include "game/player/weapons/UziWeapon.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/object/StateBase.h"
#include "game/player/weapons/emitters/OutletUzi.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>

// Fires through child outlets, while the weapon itself adds recoil, sound and flash. setPowerLevel
// rebuilds the outlets, shoot triggers them, and local_fire makes no projectile: it starts the
// client's sound and the flash that tick fades and render draws.
ZEQ_REGISTER_CLASS(UziWeapon, Weapon);
// Known by id only: shots and levels travel as the base's calls.
ZEQ_REGISTER_CLASS(RPCUziWeaponFire, RPC);
ZEQ_REGISTER_CLASS(RPCUziWeaponSetPowerLevel, RPC);

UziWeapon::UziWeapon()
{
    weaponType = TYPE;
    fireInterval = 0.095;
    startDelay = 0.0475;
    heatPerShot = 0.055f;
    muzzleFlash.pSkin = findOptionalSkin(u"bulletUzi:1");
    muzzleFlash.position = V3(15.0f, 0.0f, 0.0f);
    muzzleFlash.bSkipVisibility = true;
    muzzleFlash.updateXform();
}

int32_t UziWeapon::outletCount(int32_t level)
{
    // Level 20 stands outside the formula. Otherwise levels 0 and 1 give 2, level 5 gives 4, and
    // from level 10 the cap of 7 holds.
    if (level == 20) return 9;
    return std::min(level / 2 + 2, 7);
}

float UziWeapon::spreadFor(int32_t level)
{
    // Factor 0 gives a quarter turn, 0.5 about 0.88 radians and 1 about 0.196.
    return 1.5707964f - 1.3744469f * levelFactor(level);
}

void UziWeapon::setPowerLevel(int32_t level)
{
    Weapon::setPowerLevel(level);
    // The old outlets must go first, or each level change would add to them and shoot would fire
    // them too.
    netDeleteChildren();
    const float spread = spreadFor(level);
    const int32_t count = outletCount(level);
    for (int32_t i = 0; i < count; ++i)
        addUziOutlet(this, new OutletUzi, V3(0.0f, 0.0f, 0.0f), 0.0f, spread);
}

void UziWeapon::shoot()
{
    Weapon::shoot();
    // The cast passes over children that are not uzi outlets.
    for (ChildIterator it(this); !it.bDone; it.next())
        if (auto* outlet = dynamic_cast<OutletUzi*>(it.current)) outlet->server_onFire();
    recoilShip(-32.0f, 1.0f);
}

void UziWeapon::local_fire(const V3& at, float)
{
    ClientScope scope;
    if (!scope.runs()) return;
    const float offset = 0.5f * levelFactor(getPowerLevel()) - 0.5f;
    playFireSound(u"uziWeaponSound", at, offset);
    flashLevel.setValue(1.0f);
    flashLevel.moveTo(0.0f, 0.0f);
}

void UziWeapon::tick(double time, double dt)
{
    Weapon::tick(time, dt);
    ClientScope scope;
    if (!scope.runs()) return;
    const float v = flashLevel.value;
    if (v <= 0.0f) return;
    const auto alpha = static_cast<uint32_t>(255.0f * std::clamp(v, 0.0f, 1.0f));
    muzzleFlash.color = (muzzleFlash.color & 0x00FFFFFFu) | (alpha << 24);
    muzzleFlash.setScaleXY(v);
    // Without a ship the flash keeps its last matrix and goes on fading.
    if (GameObject* ship = getShip()) muzzleFlash.setPostMatrix(ship->xform);
    flashLevel.tick(time, dt);
}

void UziWeapon::render()
{
    Weapon::render();
    if (flashLevel.value > 0.0f) muzzleFlash.render();
}
