// The fork shots.
#include "game/projectiles/BulletFork.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/net/NetRole.h"

// Flies a piercing shot through the shared straightshot helpers: the launch call places it on each
// peer, and tick moves it before the server tests hits and removal.
ZEQ_REGISTER_CLASS(BulletFork, Bullet);
ZEQ_REGISTER_CLASS(BulletFork1, BulletFork);
ZEQ_REGISTER_CLASS(RPCBulletForkLaunch, RPC);

BulletFork::BulletFork()
{
    straightshot::setSkin(*this, u"bulletFork:0");
    damage = 300;
    damageKind = DAMAGE_PIERCE;
}

BulletFork1::BulletFork1()
{
    // The BulletFork constructor has already run, so this replaces its skin and damage while the
    // piercing kind stays.
    straightshot::setSkin(*this, u"bulletFork:1");
    damage = 450;
}

void BulletFork::launch(PlayerInfo* owner, const V3& at, float angle)
{
    RPCBulletForkLaunch(this, owner, at, angle).call();
}

void BulletFork::local_launch(PlayerInfo* owner, const V3& at, float angle)
{
    straightshot::launchBody(*this, owner, at, angle);
}

void BulletFork::tick(double, double dt)
{
    straightshot::move(*this, speed, dt);
    if (ServerScope scope; scope.runs()) {
        straightshot::hitFirstTouched(*this, HIT_RADIUS);
        removeWhenOutOfView();
    }
}
