// The energy ball: launch, flight, the repeated swept point test and its fast-running glow.
#include "game/projectiles/BulletEnergyBall.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/media/images/Quad.h"
#include "game/level/CollisionCircle.h"
#include "game/projectiles/EnemyShot.h"
#include "game/shell/ResourceLookup.h"

namespace energyballcalls
{

// Flies a ball whose picture comes entirely from a glow object that it owns and steers. The launch
// call stores speed, scale and colour, and netPostReplicate later applies the scale, which also
// sets the hit reach. Each tick moves the ball and hands its transform to the glow before the
// server tests for ships.
class RPCBulletEnergyBallLaunch : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletEnergyBallLaunch(ZeqBase* shot = nullptr, float px = 0.0f, float py = 0.0f, float a = 0.0f, float s = 0.0f,
                              float sc = 0.0f, uint32_t c = 0)
        : RPC(true, true, false, shot), x(px), y(py), angle(a), speed(s), scale(sc), colour(c)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<BulletEnergyBall>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(angle);
        packet.doFloat16(speed);
        packet.doFloat16(scale);
        packet.doInt32(colour);
    }
    void execute() override
    {
        static_cast<BulletEnergyBall*>(target)->local_launch(V3(x, y, 0.0f), angle, speed, scale, colour);
    }
    float x;
    float y;
    float angle;
    float speed;
    float scale;
    uint32_t colour;
};

} // namespace energyballcalls

using namespace energyballcalls;

ZEQ_REGISTER_CLASS(BulletEnergyBall, Bullet);
ZEQ_REGISTER_CLASS(RPCBulletEnergyBallLaunch, RPC);

BulletEnergyBall::BulletEnergyBall()
{
    bRemoveOnHit = false;
    pSkin = findOptionalSkin(u"sun:0");
    // The glow stays null if the halo is missing or is not a Quad, so each use checks it; the
    // destructor deletes it.
    if (auto* halo = dynamic_cast<Quad*>(findOptionalSkin(u"godcorona2:0")))
        glow = new SunGlow(V3(), 0xffffffffu, halo, 1.0f, 0xffffc000u, 1.0f);
}

BulletEnergyBall::~BulletEnergyBall()
{
    delete glow;
}

void BulletEnergyBall::launch(const V3& at, float angle, float launchSpeed, float launchScale, uint32_t colour)
{
    RPCBulletEnergyBallLaunch(this, at.x, at.y, angle, launchSpeed, launchScale, colour).call();
}

void BulletEnergyBall::local_launch(const V3& at, float angle, float launchSpeed, float launchScale, uint32_t colour)
{
    enemyshot::aim(*this, at, angle, true);
    speed = launchSpeed;
    // Only stored here. reach() reads the renderable's scale, so it follows once netPostReplicate
    // has run: scale 2 then reaches 100 units.
    scaleFactor = launchScale;
    color = colour;
}

void BulletEnergyBall::netPostReplicate()
{
    Bullet::netPostReplicate();
    setScaleXY(scaleFactor);
}

void BulletEnergyBall::tick(double time, double dt)
{
    position = enemyshot::advance(position, travelDirection, speed * static_cast<float>(dt));
    updateXform();
    // The glow is drawn by itself, so it needs the transform after the move or it would lag behind
    // the ball.
    if (glow) glow->setPostMatrix(xform);
    if (ServerScope scope; scope.runs()) {
        const float extra = reach();
        auto touches = [&](const CollisionCircle& c) { return c.sweepHitsPoint(position, extra); };
        if (CollisionCircle* circle = firstTouchedCircle(false, touches)) hitTarget(circle);
        removeWhenOutOfView();
        if (bDead) return;
    } else if (glow) {
        // Time and step are multiplied alike to keep the glow's clock consistent: a tick of 0.01 s
        // counts as 0.16 s.
        glow->tick(time * 16.0, dt * 16.0);
    }
    GameObject::tick(time, dt);
}

void BulletEnergyBall::render()
{
    // Without a glow nothing is drawn, yet the ball still flies and hits.
    if (glow) glow->render();
}

void BulletEnergyBall::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    packet.doFloat16(speed);
    packet.doFloat16(scaleFactor);
    // The colour passes through a local and is copied back, so a value read from the packet
    // reaches the member.
    uint32_t colour = color;
    packet.doInt32(colour);
    color = colour;
}
