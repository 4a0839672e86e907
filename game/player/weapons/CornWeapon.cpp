// The corn weapon's rhythm by level and its scattered bursts.
#include "game/player/weapons/CornWeapon.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/net/NetRole.h"
#include "game/effects/SmokeEffects.h"
#include "game/effects/SparkEffects.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/BulletCorn.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <numbers>

// Turns one fire call into a scattered burst of corns. setPowerLevel() derives rhythm and heat
// from the level, and local_fire() reads the level again for the number of corns. The scatter
// comes from the shared netRandom, so the peers agree only while they make the same draws in the
// same order; sound, smoke and sparks follow in the client part.
ZEQ_REGISTER_CLASS(CornWeapon, Weapon);
// Known by id only: shots and levels travel as the base's calls.
ZEQ_REGISTER_CLASS(RPCCornWeaponFire, RPC);
ZEQ_REGISTER_CLASS(RPCCornWeaponSetPowerLevel, RPC);

CornWeapon::CornWeapon()
{
    weaponType = TYPE;
    bHasShotCounter = true;
    shotCounter = 0;
}

int32_t CornWeapon::cornCount(int32_t level)
{
    // Levels 0, 3, 6 and 9 give 4, 5, 6 and 7 corns, and 7 is the cap. Level 20 gives 9, but level
    // 21 falls back to 7.
    if (level < 0) return 0;
    if (level == 20) return 9;
    return std::min(level / 3 + 4, 7);
}

void CornWeapon::setPowerLevel(int32_t level)
{
    Weapon::setPowerLevel(level);
    const float c = levelFactor(level);
    // A factor of 0 gives an interval of 1.0 and heat of 0.4; a factor of 1 gives 0.25 and 0.125.
    // startDelay is half the interval, so it must be set after it.
    fireInterval = 1.0f - 0.75f * c;
    startDelay = fireInterval * 0.5;
    heatPerShot = 0.4f - 0.275f * c;
}

void CornWeapon::local_fire(const V3& at, float h)
{
    const int32_t p = getPowerLevel();
    const int32_t count = cornCount(p);
    PlayerInfo* owner = getPlayerOwner();
    NetRole* role = THEROLE;
    for (int32_t i = 0; count > 0 && role && i < count; ++i) {
        // Every peer draws the same three numbers per corn, in this order, before building it.
        const float d = role->netRandom.getF(30.0f) - 15.0f;
        const float r = role->netRandom.getF(1.0f);
        const float e = static_cast<float>(role->netRandom.getI(2));
        // Cubing r crowds the corns around the heading: r = 0.5 turns by only an eighth of pi/8,
        // about 2.8 degrees. e picks the side.
        const float angle = h + std::numbers::pi_v<float> / 8.0f * r * r * r * (2.0f * e - 1.0f);
        auto* corn = new BulletCorn0;
        registerShot(corn);
        corn->launch(owner, muzzlePoint(at, h, d, 0.0f), angle, SHOT_SPEED);
        placeShot(corn);
    }
    recoilShip(-32.0f, 1.0f);
    countVolley();
    if (ClientScope scope; scope.runs()) {
        playFireSound(u"cornWeaponSound", at, soundPitchOffset(p));
        GameControllerView* gc = GameControllerView::current();
        // Leaves after the sound, so low detail or a missing layer costs only the smoke and
        // sparks.
        if (!gc || !gc->lowEffectLayer || gameDetailLevel() < 1) return;
        const float spread = std::numbers::pi_v<float> / 4.0f;
        if (findOptionalTexture(u"smoke") && findOptionalTexture(u"explosion"))
            gc->lowEffectLayer->addChild(new SmokeExplosionEffect(6, at, 10.0f, 50.0f, h, spread, 0.25f, 0.5f, 0u,
                                                                  0xffe78a00u, 0xfff0d5b4u, nullptr, nullptr, nullptr,
                                                                  2.0, 3.0));
        if (Skin* spark = findOptionalSkin(u"sparkB:0"))
            gc->lowEffectLayer->addChild(
                new SparkStreakEffect(spark, 7, at, h, spread, 10.0f, 100.0f, 0.5f, 1.0f, 8.0));
    }
}
