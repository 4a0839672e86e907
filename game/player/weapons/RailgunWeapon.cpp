// The railgun's rhythm by level and its volleys.
#include "game/player/weapons/RailgunWeapon.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/media/effects/FlareFlash.h"
#include "engine/net/NetRole.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/BulletStreaks.h"
#include "game/shell/ResourceLookup.h"

// Fires parallel streaks from barrels whose number and strength depend on the power level. Setting
// the level derives interval and heat, which the constructor leaves alone. Firing reads
// shotCounter to choose the barrel spacing, launches the volley, applies recoil, and only then
// calls countVolley(). Sound and flash run last, in client scope.
ZEQ_REGISTER_CLASS(RailgunWeapon, Weapon);
// Known by id only: shots and levels travel as the base's calls.
ZEQ_REGISTER_CLASS(RPCRailgunWeaponFire, RPC);
ZEQ_REGISTER_CLASS(RPCRailgunWeaponSetPowerLevel, RPC);

namespace
{

// The strength of each of the four barrels (10, A), (10, -A), (-15, B), (-15, -B) from level 3
// to 10, then 11 and above; -1 for a barrel that does not fire.
constexpr int32_t BARRELS[9][4] = {
    {0, 0, 0, 0}, {1, 0, 0, 0}, {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 1, 1},
    {2, 1, 1, 1}, {2, 2, 1, 1}, {2, 2, 2, 1}, {2, 2, 2, 2},
};

BulletMachineGun* makeShot(int32_t strength)
{
    if (strength == 2) return new BulletMachineGun2;
    if (strength == 1) return new BulletMachineGun1;
    return new BulletMachineGun0;
}

} // namespace

RailgunWeapon::RailgunWeapon()
{
    weaponType = TYPE;
    bHasShotCounter = true;
    shotCounter = 0;
}

void RailgunWeapon::setPowerLevel(int32_t level)
{
    Weapon::setPowerLevel(level);
    const float c = levelFactor(level);
    // A level factor of 1 would give an interval of 0.095 and, below, a heat of 0.05.
    fireInterval = 0.145f - 0.05f * c;
    heatPerShot = 0.07f - 0.02f * c;
}

void RailgunWeapon::local_fire(const V3& at, float h)
{
    const int32_t p = getPowerLevel();
    const int32_t n = shotCounter;
    // Front pair 8 or 12 units off the axis, rear pair 16 or 20, swapping every volley.
    const float s = static_cast<float>(2 * ((n % 2 + 2) % 2) - 1);
    // s is -1 for an even count and 1 for an odd one, negative counts included. An even volley
    // thus has a = 8 and b = 16, an odd one a = 12 and b = 20.
    const float a = 10.0f + 2.0f * s;
    const float b = 18.0f + 2.0f * s;
    if (p >= 0) {
        PlayerInfo* owner = getPlayerOwner();
        auto launch = [&](int32_t strength, float f, float across) {
            BulletMachineGun* shot = makeShot(strength);
            registerShot(shot);
            shot->launch(owner, muzzlePoint(at, h, f, across), h + 0.0f, SHOT_SPEED);
            placeShot(shot);
        };
        if (p == 0) {
            launch(0, 15.0f, 0.0f);
        } else if (p == 1) {
            launch(0, 10.0f, a);
            launch(0, 10.0f, -a);
        } else if (p == 2) {
            launch(0, 15.0f, 0.0f);
            launch(0, -15.0f, b);
            launch(0, -15.0f, -b);
        } else {
            // From level 20 a strongest shot on the axis joins the four side barrels, making five.
            if (p >= 20) launch(2, 15.0f, 0.0f);
            // The table starts at level 3, so level 3 takes row 0 and level 10 row 7; everything
            // above takes row 8. Lower levels must stay in the branches above, or the index would
            // be negative.
            const int32_t* strength = BARRELS[p <= 10 ? p - 3 : 8];
            launch(strength[0], 10.0f, a);
            launch(strength[1], 10.0f, -a);
            launch(strength[2], -15.0f, b);
            launch(strength[3], -15.0f, -b);
        }
    }
    // Recoil and the volley count do not depend on whether a bullet was launched.
    recoilShip(-8.0f, 4.0f);
    countVolley();
    if (ClientScope scope; scope.runs()) {
        GameControllerView* gc = GameControllerView::current();
        const float c = levelFactor(p);
        // This changes only the sound and the colour and size of the flash; the bullets are
        // already launched. Without a controller it is false.
        const bool bHero = gc && gc->hasUnlockable(12);
        if (bHero)
            playFireSound(u"bulletKestrovSound", at, 0.5f * c);
        else
            playFireSound(u"machinegunSound", at, 0.5f * c - 0.25f);
        Skin* skin = findOptionalSkin(u"flareMy:0");
        if (gc && gc->playerFlashLayer && skin)
            gc->playerFlashLayer->addChild(new FlareFlash(
                skin, muzzlePoint(at, h, 10.0f, 0.0f), bHero ? 0xffff4000u : 0xffffff80u, bHero ? 2.0f : 1.0f, 12.0));
    }
}
