// The thrown knife: launch, flight and the blade's segment test.
#include "game/projectiles/BulletRamboKnife.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/media/images/Skin.h"
#include "game/level/CollisionCircle.h"
#include "game/projectiles/EnemyShot.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>
#include <numbers>

namespace knifecalls
{

// Throws a knife that keeps its heading and tests its whole length against the ships. The launch
// call carries place, angle and speed to local_launch(), every peer then advances its own copy in
// tick(), and the server passes the blade's rear end and length to bladeTouches() for each circle
// it tries.
class RPCBulletRamboKnifeLaunch : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletRamboKnifeLaunch(ZeqBase* shot = nullptr, float px = 0.0f, float py = 0.0f, float a = 0.0f, float s = 0.0f)
        : RPC(true, true, false, shot), x(px), y(py), angle(a), speed(s)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<BulletRamboKnife>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(angle);
        packet.doFloat16(speed);
    }
    void execute() override { static_cast<BulletRamboKnife*>(target)->local_launch(V3(x, y, 0.0f), angle, speed); }
    float x;
    float y;
    float angle;
    float speed;
};

} // namespace knifecalls

using namespace knifecalls;

ZEQ_REGISTER_CLASS(BulletRamboKnife, Bullet);
ZEQ_REGISTER_CLASS(RPCBulletRamboKnifeLaunch, RPC);

BulletRamboKnife::BulletRamboKnife()
{
    pSkin = findOptionalSkin(u"specialForcesLimbs:4");
}

void BulletRamboKnife::launch(const V3& at, float angle, float launchSpeed)
{
    RPCBulletRamboKnifeLaunch(this, at.x, at.y, angle, launchSpeed).call();
}

void BulletRamboKnife::local_launch(const V3& at, float angle, float launchSpeed)
{
    enemyshot::aim(*this, at, angle, true);
    speed = launchSpeed;
}

// Splits the offset from the rear into a part along the heading and a part across it. With heading
// 0, length 40 and radius 10, a centre 45 ahead and 8 aside touches, since 45 is within 50 and 8
// is under 10.
bool BulletRamboKnife::bladeTouches(const V3& rear, float heading, float length, const V3& centre, float radius)
{
    const V3 v(centre.x - rear.x, centre.y - rear.y, centre.z - rear.z);
    const float along = v.x * std::cos(heading) + v.y * std::sin(heading);
    if (along < -radius || along > radius + length) return false;
    // Near the rear the true distance decides, z included. A centre 5 behind and 9 aside has 106
    // against 100, fails here and is turned down by the next line.
    if (radius > along && v.x * v.x + v.y * v.y + v.z * v.z < radius * radius) return true;
    if (along < 0.0f) return false;
    const float across = v.x * std::cos(heading + std::numbers::pi_v<float> / 2.0f) +
                         v.y * std::sin(heading + std::numbers::pi_v<float> / 2.0f);
    return std::fabs(across) < radius;
}

void BulletRamboKnife::tick(double time, double dt)
{
    position = enemyshot::advance(position, travelDirection, speed * static_cast<float>(dt));
    updateXform();
    if (ServerScope scope; scope.runs()) {
        // Without a skin the length is 0 and the test shrinks to the surroundings of the knife's
        // position.
        const float length = pSkin ? pSkin->width : 0.0f;
        // This needs the transform rebuilt above; with the old one the blade would lag a tick
        // behind.
        const V3 rear = local2world(V3(-length / 2.0f, 0.0f, 0.0f));
        auto touches = [&](const CollisionCircle& c) {
            return bladeTouches(rear, travelAngle, length, c.position, c.radius);
        };
        if (CollisionCircle* circle = firstTouchedCircle(false, touches)) hitTarget(circle);
        removeWhenOutOfView();
        if (bDead) return;
    }
    GameObject::tick(time, dt);
}

void BulletRamboKnife::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    // A copy made from state alone would otherwise keep speed 0 and not fly.
    packet.doFloat16(speed);
}
