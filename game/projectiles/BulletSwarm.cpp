// The swarm shot's flight along its path, its ribbon and head, and the server's segment test.
#include "game/projectiles/BulletSwarm.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/effects/FlareFlash.h"
#include "engine/media/images/Quad.h"
#include "engine/net/NetRole.h"
#include "game/effects/PathStripSkin.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/session/GameHelpers.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Flies a shot along a path by one growing number, the distance covered, from which the ribbon's
// tail, its head and the flare are worked out each tick. The launch must come before the vertices,
// because each vertex is turned and moved by the stored origin and heading. The server tests the
// front part of the ribbon against circles and sends first the impact distance, then the hit. The
// impact caps the head while the distance keeps growing, so the tail catches up and the server can
// then end the shot.
ZEQ_REGISTER_CLASS(BulletSwarm, Bullet);
ZEQ_REGISTER_CLASS(BulletSwarm0, BulletSwarm);
ZEQ_REGISTER_CLASS(BulletSwarm1, BulletSwarm);
ZEQ_REGISTER_CLASS(RPCBulletSwarmLaunch, RPC);
ZEQ_REGISTER_CLASS(RPCBulletSwarmAddVertex, RPC);
ZEQ_REGISTER_CLASS(RPCBulletSwarmImpact, RPC);
ZEQ_REGISTER_CLASS(RPCBulletSwarmHit, RPC);

namespace
{

// Rotates counterclockwise about the z axis and leaves z alone: (1, 0) turned by a quarter becomes
// (0, 1).
V3 turned(const V3& p, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return V3(p.x * c - p.y * s, p.x * s + p.y * c, p.z);
}

// Falls back to the plain function while there is no global object. The argument has to lie within
// -1 to 1, which firstEntered ensures before calling.
float asinOf(float x)
{
    return global ? global->fastAsin(x) : floatAsin(x);
}

} // namespace

// Sending and receiving run through the same calls, so the order of the fields is the wire format.
// The height does not travel and is reset here.
void RPCBulletSwarmLaunch::serialize(Packet& packet)
{
    serializeTarget<BulletSwarm>(packet);
    packet.doPointer(owner);
    packet.doFloat16(at.x);
    packet.doFloat16(at.y);
    at.z = 0.0f;
    packet.doFloat16(angle);
    packet.doFloat16(speed);
}

void RPCBulletSwarmLaunch::execute()
{
    static_cast<BulletSwarm*>(target)->local_launch(owner, at, angle, speed);
}

void RPCBulletSwarmAddVertex::serialize(Packet& packet)
{
    serializeTarget<BulletSwarm>(packet);
    packet.doFloat16(point.x);
    packet.doFloat16(point.y);
    point.z = 0.0f;
    packet.doFloat16(tangent.x);
    packet.doFloat16(tangent.y);
    tangent.z = 0.0f;
}

void RPCBulletSwarmAddVertex::execute()
{
    static_cast<BulletSwarm*>(target)->local_addPathVertex(point, tangent);
}

void RPCBulletSwarmImpact::serialize(Packet& packet)
{
    serializeTarget<BulletSwarm>(packet);
    packet.doFloat16(distance);
}

void RPCBulletSwarmImpact::execute()
{
    static_cast<BulletSwarm*>(target)->local_impact(distance);
}

V3 BulletSwarm::RibbonPath::pointAt(float d, float& heading) const
{
    // Before any vertex exists the shot stands at its launch point with the launch heading, so
    // callers still get a usable point.
    if (shot.path.isEmpty()) {
        heading = shot.travelAngle;
        return shot.origin;
    }
    return shot.path.evaluate(d, &heading, true, true);
}

float BulletSwarm::RibbonPath::length() const
{
    return shot.path.totalLength;
}

BulletSwarm::BulletSwarm()
{
    damageKind = DAMAGE_ENERGY;
    // The shot has to outlive its hit so that the ribbon can run into the struck point; serverTick
    // marks it dead later.
    bRemoveOnHit = false;
    bCountForStatistics = true;
    knockbackFactor = 1.0f;
    damage = 1;
    bSkipVisibility = true;
    bVisible = true;
    flare.bSkipVisibility = true;
    const bool bDetailed = gameDetailLevel() >= 1;
    ribbon = new PathStripSkin(bDetailed ? 8 : 4);
    // The adapter holds a reference to this shot, so the ribbon must not be used after the shot is
    // gone.
    ribbon->path = &ribbonPath;
    ribbon->widthScale = widthScale;
    if (bDetailed) ribbon->taper = 1.0f;
}

BulletSwarm::~BulletSwarm()
{
    // Cleared before the delete so that the base destructor does not find a pointer to a destroyed
    // ribbon.
    if (pSkin == ribbon) pSkin = nullptr;
    delete ribbon;
}

void BulletSwarm::setPictures(const UString& ribbonSource, const UString& flareSkin)
{
    auto* source = dynamic_cast<Quad*>(findOptionalSkin(ribbonSource));
    // A missing picture, or one without a texture, leaves the ribbon without this source and pSkin
    // unchanged.
    if (source && source->texture) {
        ribbon->setSourceSkin(source);
        pSkin = ribbon;
        updateXform();
    }
    flareSkinName = flareSkin;
    Skin* skin = findOptionalSkin(flareSkin);
    if (skin && skin != flare.pSkin) {
        flare.pSkin = skin;
        flare.updateXform();
    }
}

float BulletSwarm::ribbonLength() const
{
    return ribbon->source ? ribbon->source->width : 0.0f;
}

V3 BulletSwarm::pathPoint(float d) const
{
    float heading = 0.0f;
    return ribbonPath.pointAt(d, heading);
}

void BulletSwarm::launch(PlayerInfo* owner, const V3& at, float angle, float launchSpeed)
{
    RPCBulletSwarmLaunch(this, owner, at, angle, launchSpeed).call();
}

void BulletSwarm::local_launch(PlayerInfo* owner, const V3& at, float angle, float launchSpeed)
{
    Bullet::setPlayerOwner(owner);
    // Remembered for firstEntered, which passes it on when it asks for the candidate circles.
    bOwned = playerOwner.get() != nullptr;
    origin = at;
    travelAngle = angle;
    travelDirection = V3(std::cos(angle), std::sin(angle), 0.0f);
    speed = launchSpeed;
}

void BulletSwarm::addPathVertex(const V3& point, const V3& tangent)
{
    RPCBulletSwarmAddVertex(this, point, tangent).call();
}

void BulletSwarm::local_addPathVertex(const V3& point, const V3& tangent)
{
    // The point is turned and then moved, while the tangent is a direction and is only turned.
    // With origin (100, 50) and a quarter-turn heading, the point (10, 0) lands at (100, 60).
    const V3 p = turned(point, travelAngle);
    path.addVertex(V3(origin.x + p.x, origin.y + p.y, origin.z + p.z), turned(tangent, travelAngle));
}

void BulletSwarm::local_impact(float impactDistance)
{
    endDistance = impactDistance;
    bImpacted = true;
    flare.bHidden = true;
}

void BulletSwarm::local_hit(CollisionCircle* circle, const V3& point)
{
    Bullet::local_hit(circle, point);
    if (ClientScope scope; scope.runs()) {
        if (Skin* skin = findOptionalSkin(flareSkinName))
            addLocalEffect(new FlareFlash(skin, point, 0xffffffffu, 1.0f, 4.0));
    }
}

void BulletSwarm::tick(double, double dt)
{
    // This also grows after the impact, which is what draws the tail into the end point.
    distance = static_cast<float>(distance + static_cast<double>(speed) * dt);
    // A path is built in the launch's frame; without one (a malformed state) there is nowhere to go.
    if (path.isEmpty()) return;
    const float length = ribbonLength();
    const float rawTail = distance - length;
    // With a ribbon of 100 and no impact, a distance of 40 gives tail 0 and head 40. After an
    // impact at 250, a distance of 300 gives tail 200 and head 250, and from 350 on both sit at
    // 250.
    const float clampedHead = std::min(distance, endDistance);
    float tail = std::max(rawTail, 0.0f);
    if (tail > clampedHead) tail = clampedHead;
    const V3 head = pathPoint(clampedHead);
    const V3 tailPoint = pathPoint(tail);
    if (ClientScope scope; scope.runs()) {
        // The ribbon gets its uncapped ends together with the limits 0 and clampedHead; rawTail is
        // negative until the shot has flown its own length.
        ribbon->layoutAlongPath(rawTail, distance, 0.0f, clampedHead);
        if (!bImpacted) {
            // The flare sits 10 units behind the head but never behind the tail, so at a distance
            // of 6 it is still at 0.
            const float at = std::min(std::max(distance - 10.0f, tail), clampedHead);
            flare.position = pathPoint(at);
            flare.setScaleXY(0.75f + 0.25f * gameRandom.getF());
            flare.updateXform();
        }
    }
    // The object's position is the tail, not the head.
    position = tailPoint;
    updateXform();
    if (ServerScope scope; scope.runs()) serverTick(tailPoint, clampedHead, head);
}

void BulletSwarm::serverTick(const V3& tail, float clampedHead, const V3& head)
{
    GameControllerView* gc = GameControllerView::current();
    const float length = ribbonLength();
    // The area is checked only beyond the path's end, so a curve may leave the play area and come
    // back. Testing the tail lets the ribbon leave before the shot dies.
    if (gc && distance > path.totalLength) {
        const FloatRect& area = gc->playArea;
        const bool bInside = area.left <= tail.x && tail.x < area.right && area.bottom < tail.y && tail.y <= area.top;
        if (!bInside) bDead = true;
    }
    if (bImpacted && distance > endDistance + length) bDead = true;
    // Once the impact is known no other circle is tested.
    if (bImpacted) return;
    ZEQ_ASSERT_TEXT(!THEROLE || THEROLE->isServer(), "THEROLE->isServer()");
    // Only the front of the ribbon can strike: at distance 300 with length 100 and fraction 0.5
    // the segment starts at 250. The upper limit must not be below 0, as std::clamp requires
    // ordered bounds.
    const float c = std::clamp(distance - midFraction * length, 0.0f, clampedHead);
    const V3 start = pathPoint(c);
    float entry = 0.0f;
    CollisionCircle* target = firstEntered(start, head, &entry);
    if (!target) return;
    const V3 d(head.x - start.x, head.y - start.y, head.z - start.z);
    // The entry is measured on the straight chord and carried over to the path in proportion:
    // entry 20 of chord 40, over the path stretch 250 to 300, gives 275.
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // A segment without length can only be entered at its start.
    const float impact = len > 0.0f ? entry / len * (clampedHead - c) + c : c;
    RPCBulletSwarmImpact(this, impact).call();
    const V3 point = pathPoint(impact);
    RPCBulletSwarmHit(this, target, point.x, point.y).call();
}

// Projects each circle's centre onto the segment: m is the distance along it and o the distance to
// the side. Without a current game it returns before writing the entry distance; with no circle
// found it writes NO_END.
CollisionCircle* BulletSwarm::firstEntered(const V3& start, const V3& head, float* entry) const
{
    GameControllerView* gc = GameControllerView::current();
    if (!gc) return nullptr;
    const V3 d(head.x - start.x, head.y - start.y, head.z - start.z);
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // For a segment of no length atan2(0, 0) yields 0, so the axis is still a proper unit vector.
    const float angle = std::atan2(d.y, d.x);
    const float ux = std::cos(angle), uy = std::sin(angle);
    const float vx = std::cos(angle + std::numbers::pi_v<float> / 2.0f);
    const float vy = std::sin(angle + std::numbers::pi_v<float> / 2.0f);
    float best = NO_END;
    CollisionCircle* target = nullptr;
    ZeqBase* list = candidateCircles(*gc, bOwned);
    for (ZeqBase* node = list->getFirstChild(); node; node = static_cast<ZeqBase*>(node->next)) {
        CollisionCircle* circle = usableCircle(node);
        if (!circle) continue;
        const float r = circle->radius;
        const V3 v(circle->position.x - start.x, circle->position.y - start.y, circle->position.z - start.z);
        const float m = v.x * ux + v.y * uy;
        // Drops circles lying wholly behind the start or wholly beyond the head before the
        // costlier tests.
        if (m < -r || m > r + len) continue;
        float e;
        if (r > m && v.x * v.x + v.y * v.y + v.z * v.z < r * r) {
            e = 0.0f;
        } else if (m < 0.0f) {
            // The start is outside and the centre lies behind it, so moving forward only leads
            // away.
            continue;
        } else {
            const float o = std::abs(v.x * vx + v.y * vy);
            // Grazing contact does not count. The test also keeps o / r below 1 for the arcsine
            // and rejects a zero radius before the division.
            if (!(o < r)) continue;
            // Steps back from the point nearest the centre by half the chord: r 5, m 30 and o 3
            // give 30 - 5 * 0.8 = 26.
            e = m - r * std::cos(asinOf(o / r));
            if (e > len) continue;
        }
        if (e < best) {
            best = e;
            target = circle;
        }
    }
    if (entry) *entry = best;
    return target;
}

void BulletSwarm::render()
{
    GameObject::render();
    // Drawn after the ribbon, so the flare comes on top of it.
    if (gameDetailLevel() >= 1 && !flare.bHidden) flare.render();
}

void BulletSwarm::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    path.netSerializeState(packet);
    packet.doBool(bImpacted);
    packet.doFloat16(endDistance);
    packet.doFloat16(distance);
    packet.doFloat16(origin.x);
    packet.doFloat16(origin.y);
    if (packet.isReading()) {
        origin.z = 0.0f;
        // The flare's visibility is not sent but follows from the impact flag just read.
        flare.bHidden = bImpacted;
    }
    packet.doFloat16(speed);
}

BulletSwarm0::BulletSwarm0()
{
    damage = 100;
    // The base constructor has already created the ribbon that this call fills.
    setPictures(u"bulletSwarm:0", u"flareMy:2");
}

BulletSwarm1::BulletSwarm1()
{
    damage = 150;
    setPictures(u"bulletSwarm:1", u"flareMy:1");
}
