// The hurled creatures: launch with a scream, flight, spin, the swept point test and feathers.
#include "game/projectiles/BulletLaunchCreature.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/audio/SoundGroup.h"
#include "game/effects/FallingFeather.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/projectiles/EnemyShot.h"
#include "game/shell/ResourceLookup.h"

#include <numbers>

namespace hurledcalls
{

// Carries creatures thrown as shots from the launch call to their removal. The templated call
// holds place, angle and speed, and its execute() hands them to local_launch() on the target,
// which aims the shot and plays the scream. After that tick() moves each peer's copy on its own:
// the server tests hits and removal, and drawing peers add spin and feathers. Both creatures share
// this code and differ by a constant Kind, which a shot refers to and does not copy.
template <class T> class RPCHurledLaunch : public RPC
{
public:
    RPCHurledLaunch(ZeqBase* shot, float px, float py, float a, float s)
        : RPC(true, true, false, shot), x(px), y(py), angle(a), speed(s)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<T>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(angle);
        packet.doFloat16(speed);
    }
    // z is not carried, so the shot starts at depth 0 whatever the thrower's depth was. The cast
    // is unchecked and relies on the target being a T.
    void execute() override { static_cast<T*>(target)->local_launch(V3(x, y, 0.0f), angle, speed); }
    float x;
    float y;
    float angle;
    float speed;
};

class RPCBulletLaunchQuoblingLaunch : public RPCHurledLaunch<BulletLaunchQuobling>
{
    ZEQ_DECLARE_CLASS();

public:
    // With every argument defaulted the call can be built empty and then filled by serialize().
    RPCBulletLaunchQuoblingLaunch(ZeqBase* shot = nullptr, float px = 0.0f, float py = 0.0f, float a = 0.0f,
                                  float s = 0.0f)
        : RPCHurledLaunch(shot, px, py, a, s)
    {
    }
};

class RPCBulletLaunchQuoblinLaunch : public RPCHurledLaunch<BulletLaunchQuoblin>
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletLaunchQuoblinLaunch(ZeqBase* shot = nullptr, float px = 0.0f, float py = 0.0f, float a = 0.0f,
                                 float s = 0.0f)
        : RPCHurledLaunch(shot, px, py, a, s)
    {
    }
};

} // namespace hurledcalls

using namespace hurledcalls;

ZEQ_REGISTER_CLASS(BulletLaunchQuobling, Bullet);
ZEQ_REGISTER_CLASS(BulletLaunchQuoblin, Bullet);
ZEQ_REGISTER_CLASS(RPCBulletLaunchQuoblingLaunch, RPC);
ZEQ_REGISTER_CLASS(RPCBulletLaunchQuoblinLaunch, RPC);

namespace
{

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

// Odds of 8 let one feather check in eight shed something on average: at up to 20 checks a second,
// about 2.5 bursts.
const HurledCreature::Kind YOUNG{u"quobling:0", 10.0f, u"quoblingDies", 8, 6};
const HurledCreature::Kind GROWN{u"quoblinLaunch:0", 20.0f, u"quoblinDies", 10, 3};

// The low bit picks the direction, and the speed is one to two full turns a second. The value is
// drawn on each peer and not sent, so copies may turn differently; the hit test uses only the
// position, so this does not change who is hit.
float drawSpin()
{
    const bool bPositive = (gameRandom.next() & 1u) != 0;
    const float magnitude = TWO_PI * (1.0f + gameRandom.getF());
    return bPositive ? magnitude : -magnitude;
}

} // namespace

HurledCreature::HurledCreature(const Kind& creature) : kind(creature), spin(drawSpin())
{
    pSkin = findOptionalSkin(kind.skin);
}

void HurledCreature::local_launch(const V3& at, float angle, float launchSpeed)
{
    enemyshot::aim(*this, at, angle, false);
    speed = launchSpeed;
    if (ClientScope scope; scope.runs()) {
        // A missing resource, or one that is not a sound group, casts to null and the creature is
        // thrown silently.
        auto* group = dynamic_cast<SoundGroup*>(findOptionalResource(kind.screams));
        if (group) playPositionalSound(group->pick(), position, 0.0f, 0.2f);
    }
}

void HurledCreature::tick(double time, double dt)
{
    position = enemyshot::advance(position, travelDirection, speed * static_cast<float>(dt));
    updateXform();
    if (ServerScope scope; scope.runs()) {
        auto touches = [&](const CollisionCircle& c) { return c.sweepHitsPoint(position, kind.hitRadius); };
        if (CollisionCircle* circle = firstTouchedCircle(false, touches)) hitTarget(circle);
        removeWhenOutOfView();
        // A dead shot stops here, so a server that also draws sheds no more feathers for it and
        // skips the base tick.
        if (bDead) return;
    }
    if (ClientScope scope; scope.runs()) {
        rotation.z += spin * static_cast<float>(dt);
        // The first transform was built before the turn, so it is rebuilt to show the new
        // rotation.
        updateXform();
        if (gameDetailLevel() >= 1) {
            featherTimer += dt;
            if (featherTimer >= featherInterval) {
                // The timer restarts from zero and drops any excess, giving at most one check a
                // tick: with 0.03 s ticks a check comes every 0.06 s, not every 0.05 s.
                featherTimer = 0.0;
                if (gameRandom.next() % kind.featherOdds == 0) {
                    const uint32_t n = gameRandom.next() % 3 + 1;
                    GameControllerView* gc = GameControllerView::current();
                    for (uint32_t i = 0; i < n; ++i) {
                        const float r1 = gameRandom.getF();
                        const float r2 = gameRandom.getF();
                        auto* feather = new FallingFeather(kind.featherKind, position, 25.0f + 25.0f * r1, TWO_PI * r2);
                        // The feather is handed to the low effect layer. Without a view or that
                        // layer nothing would hold it, so it is deleted at once.
                        if (gc && gc->lowEffectLayer)
                            gc->lowEffectLayer->addChild(feather);
                        else
                            delete feather;
                    }
                }
            }
        }
    }
    GameObject::tick(time, dt);
}

void HurledCreature::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    // Outside the launch call the speed travels only here; a copy built from state alone would
    // otherwise keep the default 0 and hang still.
    packet.doFloat16(speed);
}

BulletLaunchQuobling::BulletLaunchQuobling() : HurledCreature(YOUNG) {}

void BulletLaunchQuobling::launch(const V3& at, float angle, float launchSpeed)
{
    RPCBulletLaunchQuoblingLaunch(this, at.x, at.y, angle, launchSpeed).call();
}

BulletLaunchQuoblin::BulletLaunchQuoblin() : HurledCreature(GROWN) {}

void BulletLaunchQuoblin::launch(const V3& at, float angle, float launchSpeed)
{
    RPCBulletLaunchQuoblinLaunch(this, at.x, at.y, angle, launchSpeed).call();
}
