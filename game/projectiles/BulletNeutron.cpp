// The neutron shots.
#include "game/projectiles/BulletNeutron.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/text/GameRandom.h"
#include "engine/net/NetRole.h"
#include "game/effects/SmokeEffects.h"
#include "game/shell/ResourceLookup.h"

#include <numbers>

// Flies a shot at constant speed on every peer and leaves hits and removal to the server. The
// three classes share all behaviour: a derived constructor runs after the base one and overwrites
// skin, damage, reach and speed, while the energy damage kind carries over. As the class fixes the
// speed, no state is added to what the base sends.
ZEQ_REGISTER_CLASS(BulletNeutron, Bullet);
ZEQ_REGISTER_CLASS(BulletNeutron1, BulletNeutron);
ZEQ_REGISTER_CLASS(BulletNeutron2, BulletNeutron);
ZEQ_REGISTER_CLASS(RPCBulletNeutronLaunch, RPC);
// Known by id only: hits travel as the base's call.
ZEQ_REGISTER_CLASS(RPCBulletNeutronHit, RPC);

BulletNeutron::BulletNeutron()
{
    straightshot::setSkin(*this, u"bulletNeutron:0");
    damage = 175;
    damageKind = DAMAGE_ENERGY;
}

BulletNeutron1::BulletNeutron1()
{
    straightshot::setSkin(*this, u"bulletNeutron:1");
    damage = 300;
    hitRadius = 5.0f;
    speed = 544.0f;
}

BulletNeutron2::BulletNeutron2()
{
    straightshot::setSkin(*this, u"bulletNeutron:2");
    damage = 500;
    hitRadius = 8.0f;
    speed = 576.0f;
}

void BulletNeutron::launch(PlayerInfo* owner, const V3& at, float angle)
{
    RPCBulletNeutronLaunch(this, owner, at, angle).call();
}

void BulletNeutron::local_launch(PlayerInfo* owner, const V3& at, float angle)
{
    straightshot::launchBody(*this, owner, at, angle);
}

void BulletNeutron::tick(double, double dt)
{
    straightshot::move(*this, speed, dt);
    if (ServerScope scope; scope.runs()) {
        straightshot::hitFirstTouched(*this, hitRadius);
        removeWhenOutOfView();
    }
}

void BulletNeutron::local_hit(CollisionCircle* circle, const V3& point)
{
    // The base's hit comes first, so a peer that draws nothing or runs at detail 0 still handles
    // it and skips only the particle.
    Bullet::local_hit(circle, point);
    ClientScope scope;
    if (!scope.runs() || gameDetailLevel() < 1) return;
    // The particle's picture is fatal when missing; content without it shows nothing.
    if (!findOptionalResource(u"particleVent:0")) return;
    constexpr float TURN = 2.0f * std::numbers::pi_v<float>;
    // The random factor comes from the local generator, so the particle may look different on each
    // peer; nothing else depends on it.
    addLocalEffect(new VentBurstEffect(1, point, 50.0f, 100.0f, gameRandom.getF() * TURN, TURN, 0xff80ff00u, 1.0));
}
