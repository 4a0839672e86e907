// The guns' streak shots and their hit flashes.
#include "game/projectiles/BulletStreaks.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "game/effects/SparkEffects.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>
#include <numbers>

// Configures the guns' streak shots and draws the flash where each one strikes. Constructors run
// base first, so a family sets the shared values and a numbered variant overwrites only what
// differs. A hit goes through the base's handling before a peer with a running client scope adds
// its flash, in most families only from detail level 1 up. The hero ship is asked about afresh at
// replication and again at the hit, and its answer is not stored in the shot.
ZEQ_REGISTER_CLASS(BulletGatling, BulletFast);
ZEQ_REGISTER_CLASS(BulletGatling1, BulletGatling);
ZEQ_REGISTER_CLASS(BulletGatling2, BulletGatling);
ZEQ_REGISTER_CLASS(BulletHeavyMachineGun, BulletFast);
ZEQ_REGISTER_CLASS(BulletHyperGun, BulletFast);
ZEQ_REGISTER_CLASS(BulletHyperGun0, BulletHyperGun);
ZEQ_REGISTER_CLASS(BulletHyperGun1, BulletHyperGun);
ZEQ_REGISTER_CLASS(BulletMachineGun, BulletFast);
ZEQ_REGISTER_CLASS(BulletMachineGun0, BulletMachineGun);
ZEQ_REGISTER_CLASS(BulletMachineGun1, BulletMachineGun);
ZEQ_REGISTER_CLASS(BulletMachineGun2, BulletMachineGun);
ZEQ_REGISTER_CLASS(BulletSatelliteMicrogun, BulletFast);
ZEQ_REGISTER_CLASS(BulletThickLaser, BulletFast);
// Known by id only: hits travel as the base's call.
ZEQ_REGISTER_CLASS(RPCBulletGatlingHit, RPC);
ZEQ_REGISTER_CLASS(RPCBulletHeavyMachineGunHit, RPC);
ZEQ_REGISTER_CLASS(RPCBulletHyperGunHit, RPC);
ZEQ_REGISTER_CLASS(RPCBulletMachineGunHit, RPC);
ZEQ_REGISTER_CLASS(RPCBulletSatelliteMicrogunHit, RPC);
ZEQ_REGISTER_CLASS(RPCBulletThickLaserHit, RPC);

bool heroShipInGame()
{
    // Without a current game the answer is false, so callers then keep the ordinary pictures and
    // colours.
    GameControllerView* gc = GameControllerView::current();
    return gc && gc->hasUnlockable(12);
}

BulletGatling::BulletGatling()
{
    setStreakSource(u"bulletGatling:0");
    damage = 70;
    damageKind = DAMAGE_BURN;
    thickness = 0.5f;
    bGrowFromMuzzle = false;
}

void BulletGatling::local_hit(CollisionCircle* circle, const V3& point)
{
    Bullet::local_hit(circle, point);
    if (ClientScope scope; scope.runs() && gameDetailLevel() >= 1) flashBySize(point, 0xffffffffu, 1.0f, 6.0);
}

// The gatling constructor has already run, so its streak, burn damage and muzzle setting stay;
// only damage (70 to 90) and thickness (0.5 to 0.85) change.
BulletGatling1::BulletGatling1()
{
    damage = 90;
    thickness = 0.85f;
}

BulletGatling2::BulletGatling2()
{
    damage = 120;
    thickness = 1.0f;
}

BulletHeavyMachineGun::BulletHeavyMachineGun()
{
    setStreakSource(u"bulletMachineGun:5");
    damage = 50;
    damageKind = DAMAGE_BURN;
}

// With the hero ship this shot and BulletMachineGun2 trade pictures: this one goes from 5 to 2,
// that one from 2 to 5. The two flash colours in the local_hit methods swap in the same way, so
// change both places together.
void BulletHeavyMachineGun::netPostReplicate()
{
    BulletFast::netPostReplicate();
    if (heroShipInGame()) setStreakSource(u"bulletMachineGun:2");
}

void BulletHeavyMachineGun::local_hit(CollisionCircle* circle, const V3& point)
{
    Bullet::local_hit(circle, point);
    if (ClientScope scope; scope.runs() && gameDetailLevel() >= 1)
        flashAt(u"flareMy:0", point, heroShipInGame() ? 0xffffff80u : 0xffff4000u, 1.0f, 8.0);
}

// Sets only the damage kind; picture and damage come from the numbered variants.
BulletHyperGun::BulletHyperGun()
{
    damageKind = DAMAGE_ENERGY;
}

void BulletHyperGun::local_hit(CollisionCircle* circle, const V3& point)
{
    Bullet::local_hit(circle, point);
    if (ClientScope scope; scope.runs() && gameDetailLevel() >= 1) flashAt(u"flareMy:2", point, 0xffffffffu, 1.0f, 8.0);
}

BulletHyperGun0::BulletHyperGun0()
{
    setStreakSource(u"bulletHyperGun:0");
    damage = 90;
}

BulletHyperGun1::BulletHyperGun1()
{
    setStreakSource(u"bulletHyperGun:1");
    damage = 150;
}

BulletMachineGun::BulletMachineGun()
{
    damageKind = DAMAGE_PIERCE;
}

void BulletMachineGun::netPostReplicate()
{
    BulletFast::netPostReplicate();
    // A shot whose heroSource was left empty keeps the picture it already has.
    if (!heroSource.empty() && heroShipInGame()) setStreakSource(heroSource);
}

void BulletMachineGun::local_hit(CollisionCircle* circle, const V3& point)
{
    Bullet::local_hit(circle, point);
    // The size comes from the variant, from 0.75 for the weakest shot to 1.25 for the strongest.
    if (ClientScope scope; scope.runs() && gameDetailLevel() >= 1)
        flashAt(u"flareMy:0", point, heroShipInGame() ? 0xffff4000u : 0xffffff80u, flashSize, 8.0);
}

BulletMachineGun0::BulletMachineGun0()
{
    setStreakSource(u"bulletMachineGun:0");
    heroSource = u"bulletMachineGun:3";
    damage = 70;
    flashSize = 0.75f;
}

BulletMachineGun1::BulletMachineGun1()
{
    setStreakSource(u"bulletMachineGun:1");
    heroSource = u"bulletMachineGun:4";
    damage = 100;
    flashSize = 1.0f;
}

BulletMachineGun2::BulletMachineGun2()
{
    setStreakSource(u"bulletMachineGun:2");
    heroSource = u"bulletMachineGun:5";
    damage = 150;
    flashSize = 1.25f;
}

BulletSatelliteMicrogun::BulletSatelliteMicrogun()
{
    setStreakSource(u"satelliteMicrogunBullet:0");
    damage = 300;
    damageKind = DAMAGE_PIERCE;
}

void BulletSatelliteMicrogun::local_hit(CollisionCircle* circle, const V3& point)
{
    Bullet::local_hit(circle, point);
    // Declared as a plain local, so the scope stays alive until the spark below has been added as
    // well.
    ClientScope scope;
    if (!scope.runs() || gameDetailLevel() < 1) return;
    flashBySize(point, 0xffffff80u, 1.0f, 8.0);
    if (Skin* spark = findOptionalSkin(u"sparkB:0")) {
        // The sparks point outward from the circle's centre through the struck point: a centre at
        // (0, 0) and a hit at (0, 5) give a quarter turn. Without a circle the angle is 0.
        const float angle = circle ? std::atan2(point.y - circle->position.y, point.x - circle->position.x) : 0.0f;
        addLocalEffect(new SparkStreakEffect(spark, 4, point, angle, std::numbers::pi_v<float> / 4.0f, 10.0f, 200.0f,
                                             0.5f, 1.0f, 8.0));
    }
}

BulletThickLaser::BulletThickLaser()
{
    setStreakSource(u"thickLaserRed:0");
    damageKind = DAMAGE_NONE;
    bandWidth = 32.0f;
    // Also sets the size of the hit flash, which is three times this value, here 9.
    lengthScale = 3.0f;
}

void BulletThickLaser::local_hit(CollisionCircle* circle, const V3& point)
{
    Bullet::local_hit(circle, point);
    // Shown at every detail level.
    if (ClientScope scope; scope.runs()) flashAt(u"flareMy:1", point, 0xffffffffu, lengthScale * 3.0f, 0.75);
}
