// The corn shot and its kernel.
#include "game/projectiles/BulletCorn.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/text/GameRandom.h"
#include "game/shell/ResourceLookup.h"

#include <numbers>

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
    kernel.position = position;
    kernel.updateXform();
}

void BulletCorn::render()
{
    BulletFast::render();
    if (!bKernelGone) kernel.render();
}

void BulletCorn::local_hit(CollisionCircle* circle, const V3& point)
{
    Bullet::local_hit(circle, point);
    bKernelGone = true;
}

BulletCorn0::BulletCorn0()
{
    setStreakSource(u"bulletCorn:0");
    damage = 400;
}
