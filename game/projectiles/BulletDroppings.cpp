// The dropping: launch, flight, the swept point test against the ships and its animation.
#include "game/projectiles/BulletDroppings.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/text/GameRandom.h"
#include "game/level/CollisionCircle.h"
#include "game/projectiles/EnemyShot.h"
#include "game/shell/ResourceLookup.h"

namespace droppingscalls
{

// Flies an animated shot in a straight line. The launch packs its values into a call object, whose
// execute() hands them to local_launch on the target shot. Each tick moves the shot first; server
// code then tests the new position and client code picks the frame, so the animation has no
// bearing on hits.
class RPCBulletDroppingsLaunch : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletDroppingsLaunch(ZeqBase* shot = nullptr, float px = 0.0f, float py = 0.0f, float a = 0.0f, float s = 0.0f,
                             float sc = 0.0f)
        : RPC(true, true, false, shot), x(px), y(py), angle(a), speed(s), scale(sc)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<BulletDroppings>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(angle);
        packet.doFloat16(speed);
        packet.doFloat16(scale);
    }
    void execute() override
    {
        static_cast<BulletDroppings*>(target)->local_launch(V3(x, y, 0.0f), angle, speed, scale);
    }
    float x;
    float y;
    float angle;
    float speed;
    float scale;
};

} // namespace droppingscalls

using namespace droppingscalls;

ZEQ_REGISTER_CLASS(BulletDroppings, Bullet);
ZEQ_REGISTER_CLASS(RPCBulletDroppingsLaunch, RPC);

// The random starting phase lets droppings made together show different frames. netSerializeState
// does not send it, so peers may differ too.
BulletDroppings::BulletDroppings() : skinGroup(enemyshot::sheet(u"bulletDroppings")), animPhase(gameRandom.getF())
{
    pSkin = findOptionalSkin(u"debugGroup:0");
}

void BulletDroppings::launch(const V3& at, float angle, float launchSpeed, float launchScale)
{
    RPCBulletDroppingsLaunch(this, at.x, at.y, angle, launchSpeed, launchScale).call();
}

void BulletDroppings::local_launch(const V3& at, float angle, float launchSpeed, float launchScale)
{
    enemyshot::aim(*this, at, angle, true);
    speed = launchSpeed;
    setScaleXY(launchScale);
}

void BulletDroppings::tick(double time, double dt)
{
    const float step = static_cast<float>(dt);
    position = enemyshot::advance(position, travelDirection, speed * step);
    updateXform();
    if (ServerScope scope; scope.runs()) {
        // The reach stays 8 units whatever launchScale was: a dropping launched at scale 2 looks
        // larger but hits no wider.
        auto touches = [&](const CollisionCircle& c) { return c.sweepHitsPoint(position, 8.0f); };
        if (CollisionCircle* circle = firstTouchedCircle(false, touches)) hitTarget(circle);
        removeWhenOutOfView();
    }
    if (ClientScope scope; scope.runs()) {
        // The step in seconds is added with no speed factor, so a tick of 0.05 s moves the phase
        // by 0.05.
        animPhase = enemyshot::wrapPhase(step + animPhase);
        Skin* frame = enemyshot::frameAt(skinGroup, animPhase);
        // A missing frame leaves the last skin in place, and an unchanged one skips the transform
        // update.
        if (frame && frame != pSkin) {
            pSkin = frame;
            updateXform();
        }
    }
    GameObject::tick(time, dt);
}

void BulletDroppings::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    packet.doFloat16(speed);
}
