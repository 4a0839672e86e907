// The accelerating ion shot.
#include "game/projectiles/BulletIon.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/media/effects/BurstEffects.h"
#include "engine/net/NetRole.h"
#include "game/shell/ResourceLookup.h"

#include <numbers>

// Flies a shot that gains speed each tick on every peer, while only the server tests hits and
// removes it. launch() just sends a call; local_launch() does the placing. BulletIon1 changes no
// behaviour: its constructor runs after the base one and overwrites skin, damage and reach, so
// burn damage and acceleration carry over.
ZEQ_REGISTER_CLASS(BulletIon, Bullet);
ZEQ_REGISTER_CLASS(BulletIon1, BulletIon);
ZEQ_REGISTER_CLASS(RPCBulletIonLaunch, RPC);
// Known by id only: hits travel as the base's call.
ZEQ_REGISTER_CLASS(RPCBulletIonHit, RPC);

BulletIon::BulletIon()
{
    straightshot::setSkin(*this, u"bulletIon:0");
    damage = 100;
    damageKind = DAMAGE_BURN;
}

BulletIon1::BulletIon1()
{
    straightshot::setSkin(*this, u"bulletIon:1");
    damage = 200;
    hitRadius = 10.0f;
}

void BulletIon::launch(PlayerInfo* owner, const V3& at, float angle)
{
    RPCBulletIonLaunch(this, owner, at, angle).call();
}

void BulletIon::local_launch(PlayerInfo* owner, const V3& at, float angle)
{
    straightshot::launchBody(*this, owner, at, angle);
}

void BulletIon::tick(double, double dt)
{
    // The speed rises before the move, so a first tick of 0.1 s already flies at 128 + 384 * 0.1 =
    // 166.4 units a second.
    speed = static_cast<float>(speed + acceleration * dt);
    straightshot::move(*this, speed, dt);
    if (ServerScope scope; scope.runs()) {
        if (!updateVisibility())
            bDead = true;
        else
            straightshot::hitFirstTouched(*this, hitRadius);
    }
}

void BulletIon::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    packet.doBytes(&speed, 4);
}

void BulletIon::local_hit(CollisionCircle* circle, const V3& point)
{
    // The base's hit runs before the early returns, which therefore skip only the sparks.
    Bullet::local_hit(circle, point);
    ClientScope scope;
    if (!scope.runs() || gameDetailLevel() < 1) return;
    // The stock flash and sparks are fatal when missing; content without them shows nothing.
    if (!findOptionalResource(u"flareBig:0") || !findOptionalResource(u"spark:1")) return;
    addLocalEffect(new SparkExplosion(3, point, 100.0f, 0.0f, 2.0f * std::numbers::pi_v<float>, 0, 0.4f, 2.0f, 50.0f));
}
