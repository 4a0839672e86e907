// The hypergun's rhythm by level and its volleys.
#include "game/player/weapons/HypergunWeapon.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/media/effects/FlareFlash.h"
#include "engine/net/NetRole.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/BulletStreaks.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>
#include <numbers>

// Turns the power level and the running volley count into fans of streak shots. Setting the level
// derives the fire interval and the heat per shot; firing picks a row of the volley table by level
// and launches its entries from fixed muzzles. The side pairs are bent by a periodic wobble that
// depends on shotCounter, which is read before countVolley() runs. Sound and muzzle flash come
// last and run only in client scope.
ZEQ_REGISTER_CLASS(HypergunWeapon, Weapon);
// Known by id only: shots and levels travel as the base's calls.
ZEQ_REGISTER_CLASS(RPCHypergunWeaponFire, RPC);
ZEQ_REGISTER_CLASS(RPCHypergunWeaponSetPowerLevel, RPC);

namespace
{

// The muzzles: A on the axis, then three pairs, each fired plus side first.
enum Muzzle { A, B, C, D };
constexpr float MUZZLE[4][2] = {{15.0f, 0.0f}, {10.0f, 10.0f}, {-15.0f, 18.0f}, {-21.0f, 26.0f}};
// The wobble's frequency of each pair.
constexpr int32_t WOBBLE[4] = {0, 8, 4, 2};

// An entry with any muzzle but A launches two bullets, so a row's count is not its number of
// bullets: the four entries of the last row launch 1 + 3 * 2 = 7.
struct Shot {
    bool bStrong; // BulletHyperGun1, else BulletHyperGun0
    Muzzle muzzle;
};

struct Volley {
    int32_t count;
    Shot shots[4];
};

// Levels 0 to 9, then 10 and above.
constexpr Volley VOLLEYS[11] = {
    {1, {{true, A}}},
    {1, {{false, B}}},
    {2, {{true, A}, {false, B}}},
    {2, {{true, A}, {true, B}}},
    {2, {{true, B}, {false, C}}},
    {2, {{true, B}, {true, C}}},
    {3, {{true, A}, {true, B}, {true, C}}},
    {3, {{true, B}, {true, C}, {false, D}}},
    {3, {{true, B}, {true, C}, {true, D}}},
    {4, {{true, A}, {true, B}, {true, C}, {false, D}}},
    {4, {{true, A}, {true, B}, {true, C}, {true, D}}},
};

} // namespace

HypergunWeapon::HypergunWeapon()
{
    weaponType = TYPE;
    bHasShotCounter = true;
    shotCounter = 0;
}

// The double modulo maps negative counters into 0 to 31 as well, so -1 counts as 31. For counter 4
// and n = 4, k is 0.125 and the sine is at its peak, giving 0.05 radians. An even n makes whole
// sine cycles over the 32 volleys, so the angle does not jump at the wrap.
float HypergunWeapon::wobble(int32_t counter, int32_t n)
{
    const float k = static_cast<float>((counter % 32 + 32) % 32) / 32.0f;
    return 0.05f * std::sin(static_cast<float>(n) * std::numbers::pi_v<float> * k);
}

void HypergunWeapon::setPowerLevel(int32_t level)
{
    Weapon::setPowerLevel(level);
    const float c = levelFactor(level);
    fireInterval = 0.195f - 0.05f * c;
    heatPerShot = 0.095f - 0.02f * c;
    // From level 20 these fixed values replace the ones just derived from the level factor.
    if (level >= 20) {
        fireInterval = 0.095;
        heatPerShot = 0.06f;
    }
}

void HypergunWeapon::local_fire(const V3& at, float h)
{
    const int32_t p = getPowerLevel();
    const int32_t counter = shotCounter;
    if (p >= 0) {
        PlayerInfo* owner = getPlayerOwner();
        const Volley& volley = VOLLEYS[p < 10 ? p : 10];
        auto launch = [&](bool bStrong, float f, float s, float angle) {
            // The cast gives both branches of the conditional the common type BulletFast*.
            BulletFast* shot = bStrong ? static_cast<BulletFast*>(new BulletHyperGun1) : new BulletHyperGun0;
            registerShot(shot);
            shot->launch(owner, muzzlePoint(at, h, f, s), angle, SHOT_SPEED);
            placeShot(shot);
        };
        for (int32_t i = 0; i < volley.count; ++i) {
            const Shot& shot = volley.shots[i];
            const float* m = MUZZLE[shot.muzzle];
            if (shot.muzzle == A) {
                launch(shot.bStrong, m[0], m[1], h);
                continue;
            }
            const float w = wobble(counter, WOBBLE[shot.muzzle]);
            // The two sides take the wobble with opposite signs, which keeps their paths mirrored
            // about the heading.
            launch(shot.bStrong, m[0], m[1], h + w);
            launch(shot.bStrong, m[0], -m[1], h - w);
        }
    }
    // Recoil, counting and effects also happen at a negative level, where nothing was launched.
    recoilShip(-8.0f, 4.0f);
    countVolley();
    if (ClientScope scope; scope.runs()) {
        playFireSound(u"hypergunWeaponSound", at, soundPitchOffset(p));
        GameControllerView* gc = GameControllerView::current();
        Skin* skin = findOptionalSkin(u"flareMy:2");
        if (gc && gc->playerFlashLayer && skin)
            gc->playerFlashLayer->addChild(
                new FlareFlash(skin, muzzlePoint(at, h, 10.0f, 0.0f), 0xffffffffu, 2.0f, 12.0));
    }
}
