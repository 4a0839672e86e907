// The fast streak shot: launch, flight, the nearest-contact ray and the streak's cropping.
#include "game/projectiles/BulletFast.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/media/effects/CroppedQuad.h"
#include "engine/media/effects/FlareFlash.h"
#include "engine/net/NetRole.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace bulletfastcalls
{

// Flies a long streak whose position is its head, and tests a band reaching back from there for
// the nearest circle. The launch call sets direction, speed and scale; the server's tick then
// searches until something is struck. An impact call records how far along the path that was, and
// from then on the streak runs into that point until its tail has passed it. Cropping and removal
// both rest on distanceTravelled and impactDistance, so these must share the same origin.
class RPCBulletFastLaunch : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletFastLaunch(ZeqBase* bullet = nullptr, PlayerInfo* who = nullptr, float px = 0.0f, float py = 0.0f,
                        float a = 0.0f, float s = 0.0f)
        : RPC(true, true, false, bullet), owner(who), x(px), y(py), angle(a), speed(s)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<BulletFast>(packet);
        packet.doPointer(owner);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(angle);
        packet.doFloat16(speed);
    }
    void execute() override { static_cast<BulletFast*>(target)->local_launch(owner, V3(x, y, 0.0f), angle, speed); }
    PlayerInfo* owner;
    float x;
    float y;
    float angle;
    float speed;
};

// One distance along the path is enough to describe the impact, because the shot flies straight
// and the receiver already has its direction.
class RPCBulletFastImpact : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCBulletFastImpact(ZeqBase* bullet = nullptr, float d = 0.0f) : RPC(true, true, false, bullet), distance(d) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<BulletFast>(packet);
        packet.doFloat16(distance);
    }
    void execute() override { static_cast<BulletFast*>(target)->local_impact(distance); }
    float distance;
};

} // namespace bulletfastcalls

namespace
{

// p + d x s, in the plane (z kept from p).
V3 along(const V3& p, const V3& d, float s)
{
    // For launched shots the z term adds nothing, since local_launch gives the direction a z of 0.
    return V3(p.x + d.x * s, p.y + d.y * s, p.z + d.z * s);
}

} // namespace

using namespace bulletfastcalls;

ZEQ_REGISTER_CLASS(BulletFast, Bullet);
ZEQ_REGISTER_CLASS(RPCBulletFastLaunch, RPC);
ZEQ_REGISTER_CLASS(RPCBulletFastImpact, RPC);

BulletFast::BulletFast() : streak(new CroppedQuad)
{
    // The shot must survive its hit so that the rest of the streak can still run into the impact
    // point.
    bRemoveOnHit = false;
    bCountForStatistics = true;
    bOwnsSkin = true;
}

BulletFast::~BulletFast()
{
    // Shown only once it has a source; until then it is not the skin, and is ours to delete.
    if (pSkin != streak) streak->netDelete();
}

void BulletFast::setStreakSource(const UString& name)
{
    auto* source = dynamic_cast<Quad*>(findOptionalSkin(name));
    // Without a source the streak is never made the skin and cropStreak returns early, but the
    // shot can still fly.
    if (!source) return;
    streak->setSource(source);
    pSkin = streak;
    updateXform();
}

float BulletFast::sourceWidth() const
{
    return streak->pSource ? streak->pSource->width : 0.0f;
}

void BulletFast::launch(PlayerInfo* owner, const V3& at, float angle, float launchSpeed)
{
    RPCBulletFastLaunch(this, owner, at.x, at.y, angle, launchSpeed).call();
}

void BulletFast::local_launch(PlayerInfo* owner, const V3& at, float angle, float launchSpeed)
{
    setPlayerOwner(owner);
    // A shot without an owner does not target enemies; testHits uses this flag to choose its list
    // of circles.
    bTargetsEnemies = owner != nullptr;
    travelAngle = angle;
    travelDirection = V3(std::cos(angle), std::sin(angle), 0.0f);
    position = at;
    updateXform();
    speed = launchSpeed;
    velocity = along(V3(), travelDirection, launchSpeed);
    rotation.z = angle;
    updateXform();
    // Thickness is relative to length: a lengthScale of 2 and a thickness of 0.5 give (2, 1, 2).
    scale = V3(lengthScale, thickness * lengthScale, lengthScale);
    updateXform();
}

void BulletFast::local_impact(float distance)
{
    bImpacted = true;
    impactDistance = distance;
}

void BulletFast::tick(double time, double dt)
{
    const float step = static_cast<float>(dt);
    // Distance grows by speed while the position moves by velocity, so the two must keep the same
    // magnitude or the impact point and the crop drift apart.
    distanceTravelled += speed * step;
    position = along(position, velocity, step);
    updateXform();

    if (ServerScope scope; scope.runs()) {
        removeWhenOutOfView();
        // The tail needs one more streak length to reach the impact: struck at 300 with a streak
        // of 100, the shot goes once it is past 400.
        if (bImpacted && distanceTravelled > impactDistance + streakLength()) bDead = true;
        // The flag ends the search, so a shot strikes at most one circle.
        if (!bImpacted) testHits();
    }
    if (ClientScope scope; scope.runs()) cropStreak();
    GameObject::tick(time, dt);
}

// Server only. Searches from the tail towards the head and hits the circle whose contact lies
// nearest the tail.
void BulletFast::testHits()
{
    ZEQ_ASSERT_TEXT(!THEROLE || THEROLE->isServer(), "THEROLE->isServer()");
    GameControllerView* gc = GameControllerView::current();
    if (!gc) return;
    // Capped by the distance flown, so that a fresh shot does not reach back behind its muzzle:
    // after 30 units the band is at most 30 long.
    const float length = std::min(distanceTravelled, hitLengthFactor * streakLength());
    const V3 tail = along(position, travelDirection, -length);
    const float halfWidth = bandWidth * lengthScale * 0.5f;
    float best = 99999.0f;
    CollisionCircle* nearest = nullptr;
    ZeqBase* list = candidateCircles(*gc, bTargetsEnemies);
    for (ZeqBase* entry = list->getFirstChild(); entry; entry = static_cast<ZeqBase*>(entry->next)) {
        CollisionCircle* circle = usableCircle(entry);
        float distance = 0.0f;
        if (!circle || !circle->hitByRay(tail, travelAngle, length, halfWidth, false, &distance, nullptr)) continue;
        // A tie keeps the circle found first.
        if (distance < best) {
            best = distance;
            nearest = circle;
        }
    }
    if (!nearest) return;
    const V3 point = along(tail, travelDirection, best);
    // The contact is measured from the tail, which lies at distanceTravelled - length: 500 flown,
    // a band of 100 and a contact at 40 give 440.
    RPCBulletFastImpact(this, distanceTravelled - length + best).call();
    hit(nearest, point);
}

void BulletFast::cropStreak()
{
    // Both crops divide by lengthScale, so 0 must be turned away here.
    if (!streak->pSource || lengthScale == 0.0f) return;
    // Crops are in source units. A source 128 wide at lengthScale 2 after 100 units loses 128 - 50
    // = 78 on the left, which leaves 50, drawn 100 long.
    const float left = bGrowFromMuzzle ? sourceWidth() - distanceTravelled / lengthScale : 0.0f;
    // Cuts off what has flown past the impact: struck at 300 and now at 340, scale 2 takes 20
    // source units.
    const float right = bCutAtImpact ? (distanceTravelled - impactDistance) / lengthScale : 0.0f;
    streak->cropX(left, right);
}

void BulletFast::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    packet.doFloat16(velocity.x);
    packet.doFloat16(velocity.y);
    // Only x and y are sent, so z is reset to keep the flight in the plane.
    velocity.z = 0.0f;
    packet.doFloat16(impactDistance);
    packet.doFloat16(distanceTravelled);
    packet.doFloat16(speed);
    packet.doBool(bImpacted);
}

void BulletFast::flashAt(const UString& skinName, const V3& point, uint32_t colour, float size, double rate)
{
    Skin* skin = findOptionalSkin(skinName);
    if (!skin) return;
    addLocalEffect(new FlareFlash(skin, point, colour, size, rate));
}

// The size picks which flare must exist: 2 still asks for the small one, anything larger for the
// big one.
void BulletFast::flashBySize(const V3& point, uint32_t colour, float size, double rate)
{
    // The stock flares are fatal when missing; content without them shows no flare.
    if (!findOptionalResource(size <= 2.0f ? u"flareSmall" : u"flareBig:0")) return;
    addLocalEffect(FlareFlash::createBySize(point, colour, size, rate));
}
