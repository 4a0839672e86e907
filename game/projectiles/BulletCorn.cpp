// The corn shot and its kernel.
#include "game/projectiles/BulletCorn.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/object/StateBase.h"
#include "engine/core/text/GameRandom.h"
#include "game/effects/DebrisEffect.h"
#include "game/effects/SparkEffects.h"
#include "game/level/CollisionCircle.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>
#include <numbers>

// Puts a separately drawn sprite on the streak that BulletFast flies and crops, moving it along
// after every base tick. The hit handler hides that sprite and, where client code runs, replaces
// it with sparks and a falling fragment. The subclass supplies the streak source and the damage.
ZEQ_REGISTER_CLASS(BulletCorn, BulletFast);
ZEQ_REGISTER_CLASS(BulletCorn0, BulletCorn);
ZEQ_REGISTER_CLASS(RPCBulletCornHit, RPC);

BulletCorn::BulletCorn()
{
    damageKind = DAMAGE_CORN;
    knockbackFactor = 3.0f;
    kernel.pSkin = findOptionalSkin(u"bulletCorn:1");
    kernel.rotation.z = gameRandom.getF() * 2.0f * std::numbers::pi_v<float>;
    kernel.bSkipVisibility = true;
    kernel.updateXform();
}

void BulletCorn::tick(double time, double dt)
{
    BulletFast::tick(time, dt);
    // Copied after the base tick has moved the shot; taken before it, the kernel would trail by
    // one step.
    kernel.position = position;
    kernel.updateXform();
}

void BulletCorn::render()
{
    BulletFast::render();
    // BulletFast clears bRemoveOnHit, so the streak is still drawn for a while after the kernel
    // has gone.
    if (!bKernelGone) kernel.render();
}

void BulletCorn::local_hit(CollisionCircle* circle, const V3& point)
{
    Bullet::local_hit(circle, point);
    // Set ahead of the client check, so the flag changes wherever the hit runs.
    bKernelGone = true;
    ClientScope scope;
    if (!scope.runs()) return;
    // The sparks fly and the kernel falls away from the circle's centre.
    const float angle = circle ? std::atan2(point.y - circle->position.y, point.x - circle->position.x) : 0.0f;
    if (gameDetailLevel() >= 1) {
        if (Skin* spark = findOptionalSkin(u"sparkB:0"))
            addLocalEffect(new SparkStreakEffect(spark, 2, point, angle, std::numbers::pi_v<float>, 10.0f, 50.0f, 0.25f,
                                                 0.5f, 8.0));
    }
    if (kernel.pSkin)
        addLocalEffect(
            new FallingFragment(kernel.pSkin, point, 5.0f + 95.0f * gameRandom.getF(), 1.0f, 2.0, 0.0, angle));
}

BulletCorn0::BulletCorn0()
{
    setStreakSource(u"bulletCorn:0");
    damage = 400;
}
