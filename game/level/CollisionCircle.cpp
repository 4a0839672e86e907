// Collision circles: replication, attachment and the hit tests.
#include "game/level/CollisionCircle.h"

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/UString.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/media/images/Skin.h"
#include "game/level/GameControllerView.h"
#include "game/level/GameObject.h"
#include "game/session/GameHelpers.h"
#include "game/shell/Global.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>

namespace circlecalls
{

// Built on the first use and shared by later ray tests.
const AsinTable& asinTable()
{
    static const AsinTable table;
    return table;
}

V3 sub(const V3& a, const V3& b)
{
    return V3(a.x - b.x, a.y - b.y, a.z - b.z);
}

float lengthSquared(const V3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

float square(float v)
{
    return v * v;
}

constexpr float PI_F = 3.14159265358979f;

// Carries an attachment to the peers. The same serialize both writes and reads, so the order of
// its fields is the wire order; z is not sent and is set to 0 on both sides.
class RPCCollisionCircleAttach : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCollisionCircleAttach(ZeqBase* circle = nullptr, GameObject* newOwner = nullptr, const V3& at = V3(),
                             float r = 0.0f)
        : RPC(true, true, false, circle), owner(newOwner), offset(at), baseRadius(r)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CollisionCircle>(packet);
        packet.doPointer(owner);
        packet.doFloat16(offset.x);
        packet.doFloat16(offset.y);
        offset.z = 0.0f;
        packet.doFloat16(baseRadius);
    }
    void execute() override { static_cast<CollisionCircle*>(target)->local_attachTo(owner, offset, baseRadius); }
    GameObject* owner;
    V3 offset;
    float baseRadius;
};

// The three flag calls differ only in the flag they set.
template <bool CollisionCircle::*Flag> class RPCCollisionCircleFlag : public RPC
{
public:
    // The flag is a template argument, a pointer to a member of CollisionCircle, so the classes
    // below need no code of their own. They are still separate classes because each is registered
    // under its own name.
    RPCCollisionCircleFlag(ZeqBase* circle = nullptr, bool v = false) : RPC(true, true, false, circle), value(v) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<CollisionCircle>(packet);
        packet.doBool(value);
    }
    void execute() override { static_cast<CollisionCircle*>(target)->*Flag = value; }
    bool value;
};

class RPCCollisionCircleSetEnabled : public RPCCollisionCircleFlag<&CollisionCircle::bEnabled>
{
    ZEQ_DECLARE_CLASS();

public:
    using RPCCollisionCircleFlag::RPCCollisionCircleFlag;
};

class RPCCollisionCircleSetPrimary : public RPCCollisionCircleFlag<&CollisionCircle::bPrimary>
{
    ZEQ_DECLARE_CLASS();

public:
    using RPCCollisionCircleFlag::RPCCollisionCircleFlag;
};

class RPCCollisionCircleSetObstacle : public RPCCollisionCircleFlag<&CollisionCircle::bObstacle>
{
    ZEQ_DECLARE_CLASS();

public:
    using RPCCollisionCircleFlag::RPCCollisionCircleFlag;
};

class RPCCollisionCircleSetDamageFactor : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCollisionCircleSetDamageFactor(ZeqBase* circle = nullptr, float v = 1.0f)
        : RPC(true, true, false, circle), value(v)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CollisionCircle>(packet);
        packet.doFloat16(value);
    }
    void execute() override { static_cast<CollisionCircle*>(target)->damageFactor = value; }
    float value;
};

// Carries damage to whoever owns the circle when the call is executed, not when it is sent. The
// circle itself is passed on to takeDamage, so the owner can tell which part was hit.
class RPCCollisionCircleDamageOwner : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCollisionCircleDamageOwner(ZeqBase* circle = nullptr, GameObject* by = nullptr, int32_t n = 0, int32_t kinds = 0,
                                  const V3& where = V3())
        : RPC(true, true, false, circle), attacker(by), amount(n), kindMask(kinds), at(where)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CollisionCircle>(packet);
        packet.doPointer(attacker);
        packet.doVarInt(amount);
        packet.doVarInt(kindMask);
        packet.doFloat16(at.x);
        packet.doFloat16(at.y);
        at.z = 0.0f;
    }
    void execute() override
    {
        auto* circle = static_cast<CollisionCircle*>(target);
        // A circle not yet attached has nobody to hurt.
        if (circle->owner) circle->owner->takeDamage(attacker, amount, kindMask, at, circle);
    }
    GameObject* attacker;
    int32_t amount;
    int32_t kindMask;
    V3 at;
};

ZEQ_REGISTER_CLASS(RPCCollisionCircleAttach, RPC);
ZEQ_REGISTER_CLASS(RPCCollisionCircleSetEnabled, RPC);
ZEQ_REGISTER_CLASS(RPCCollisionCircleSetPrimary, RPC);
ZEQ_REGISTER_CLASS(RPCCollisionCircleSetObstacle, RPC);
ZEQ_REGISTER_CLASS(RPCCollisionCircleSetDamageFactor, RPC);
ZEQ_REGISTER_CLASS(RPCCollisionCircleDamageOwner, RPC);

} // namespace circlecalls

using namespace circlecalls;

ZEQ_REGISTER_CLASS(CollisionCircle, ZeqBase);

// The world radius is not part of the state; updateWorldPosition derives it from the base radius
// and the owner's scale.
void CollisionCircle::netSerializeState(Packet& packet)
{
    ZeqBase::netSerializeState(packet);
    packet.doPointer(owner);
    // A circle is filed with the owner the state names, so that it dies with that owner.
    if (packet.isReading() && owner && parent != &owner->circles) {
        if (parent) parent->removeChild(this);
        owner->circles.addChild(this);
    }
    packet.doBool(bEnabled);
    packet.doBool(bPrimary);
    packet.doBool(bObstacle);
    packet.doFloat16(offset.x);
    packet.doFloat16(offset.y);
    if (packet.isReading()) offset.z = 0.0f;
    packet.doFloat16(baseRadius);
    // Sent as its four raw bytes, without the rounding of the 16-bit floats around it.
    packet.doBytes(&damageFactor, 4);
    packet.doFloat16(position.x);
    packet.doFloat16(position.y);
    if (packet.isReading()) {
        position.z = 0.0f;
        // Both positions are made equal, so the next swept test does not run from wherever the
        // circle stood before the state arrived.
        prevPosition = position;
    }
}

// Does the actual attaching, on each peer that executes the call. With a null owner the circle
// stays in its present container and keeps its position.
void CollisionCircle::local_attachTo(GameObject* newOwner, const V3& newOffset, float newBaseRadius)
{
    owner = newOwner;
    // Every peer runs the attachment, so every peer files the circle with its owner here; the
    // container is not registered and could not be named in a call of its own.
    if (newOwner && parent != &newOwner->circles) {
        if (parent) parent->removeChild(this);
        newOwner->circles.addChild(this);
    }
    offset = newOffset;
    baseRadius = newBaseRadius;
    // Stands for a circle without an owner; with one, updateWorldPosition replaces it by the
    // scaled radius.
    radius = baseRadius;
    updateWorldPosition();
}

// Changes nothing by itself: the fields are set when the call is executed, through local_attachTo.
// The setters below work in the same way.
void CollisionCircle::attachTo(GameObject* newOwner, const V3& newOffset, float newBaseRadius)
{
    RPCCollisionCircleAttach(this, newOwner, newOffset, newBaseRadius).call();
}

void CollisionCircle::setEnabled(bool value)
{
    RPCCollisionCircleSetEnabled(this, value).call();
}

void CollisionCircle::setPrimary(bool value)
{
    RPCCollisionCircleSetPrimary(this, value).call();
}

void CollisionCircle::setObstacle(bool value)
{
    RPCCollisionCircleSetObstacle(this, value).call();
}

void CollisionCircle::setDamageFactor(float value)
{
    RPCCollisionCircleSetDamageFactor(this, value).call();
}

void CollisionCircle::damageOwner(GameObject* attacker, int32_t amount, int32_t kindMask, const V3& at)
{
    RPCCollisionCircleDamageOwner(this, attacker, amount, kindMask, at).call();
}

void CollisionCircle::updateWorldPosition()
{
    int32_t frame = gameFrameNumber();
    // The previous position is taken once per frame. If the circle is placed at 20 and then at 25
    // within one frame, after standing at 10, prevPosition remains 10 and the sweep covers the
    // whole movement.
    if (frame != positionFrame) {
        prevPosition = position;
        positionFrame = frame;
    }
    if (owner) {
        position = owner->local2world(offset);
        // A mirrored owner has a negative scale, hence the absolute value. Only the x scale
        // counts, so the shape stays a circle.
        radius = std::fabs(owner->scale.x) * baseRadius;
    }
    if (GameControllerView* gc = GameControllerView::current()) {
        const FloatRect& area = gc->visibleArea;
        // The circle is in view unless its bounding square lies wholly beyond one side; touching
        // an edge still counts. y grows upwards here, so top is the larger value. Without a
        // current view the flag keeps its last value.
        bInView = !(position.x + radius < area.left || position.x - radius > area.right ||
                    position.y - radius > area.top || position.y + radius < area.bottom);
    }
}

// Tests this circle's movement since the last frame against a circle standing still. The squares
// of distances are compared to save the root, and circles that merely touch do not count as a hit.
bool CollisionCircle::sweptAgainst(const V3& other, float otherRadius) const
{
    float r = radius;
    float reach = square(otherRadius + r);
    // Points backwards, from the present position to the previous one, so t = 0 is now and a
    // growing t goes back in time.
    V3 moved = sub(prevPosition, position);
    float d2 = lengthSquared(moved);
    // A movement shorter than the diameter leaves no gap between the two places, so the present
    // position alone is tested.
    if (square(2.0f * r) > d2) return reach > lengthSquared(sub(position, other));
    // Without a radius the step count below would divide by zero.
    if (r == 0.0f) return false;
    // Example: radius 10 and a movement of 50 give int(2.5 + 1) = 3 samples, at 0, 16.7 and 33.3
    // units back. The spacing stays below one diameter, so a thin target is not jumped over. The
    // previous position itself is not sampled.
    int n = static_cast<int>(std::sqrt(d2) / (2.0f * r) + 1.0f);
    float step = static_cast<float>(1.0 / n);
    float t = 0.0f;
    for (int i = 0; i < n; ++i) {
        V3 sample(position.x + moved.x * t, position.y + moved.y * t, position.z + moved.z * t);
        if (reach > lengthSquared(sub(other, sample))) return true;
        t += step;
    }
    return false;
}

// Only this circle's own movement is swept; the other one is taken where it is now. Swapping the
// two can therefore give a different answer.
bool CollisionCircle::overlapsSwept(const CollisionCircle& other) const
{
    return sweptAgainst(other.position, other.radius);
}

bool CollisionCircle::sweepHitsPoint(const V3& point, float extraRadius) const
{
    return sweptAgainst(point, extraRadius);
}

// Works in the ray's own axes: along is the distance of the centre down the ray, perp its distance
// to the side. outAngle is filled only together with outDistance, and gives the direction from the
// circle back towards the side that was hit.
bool CollisionCircle::hitByRay(const V3& origin, float angle, float length, float halfWidth, bool bSwept,
                               float* outDistance, float* outAngle) const
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    V3 d = sub(position, origin);
    float along = c * d.x + s * d.y;
    float r = radius;
    // Even the nearest edge of the circle is behind the origin or past the end.
    if (along < -r || along > r + length) return false;
    // The origin lies inside the circle, so the hit is immediate and the distance is 0.
    if (along < r && lengthSquared(d) < r * r) {
        if (outDistance) {
            *outDistance = 0.0f;
            if (outAngle) *outAngle = std::atan2(d.y, d.x) + PI_F;
        }
        return true;
    }
    // The circle does not hold the origin and its centre is behind it, so the ray leads away from
    // it.
    if (along < 0.0f) return false;
    float cp = std::cos(angle + PI_F / 2.0f);
    float sp = std::sin(angle + PI_F / 2.0f);
    float perp = cp * d.x + sp * d.y;
    if (std::fabs(perp) < r + halfWidth) {
        if (outDistance) {
            float t = asinTable().fastAsin(std::fabs(perp) / r);
            // Steps back from the centre's foot on the ray to the point where the ray enters the
            // circle. With radius 10, perp 6 and along 50, the half chord is 8 and the distance
            // 42.
            float distance = along - std::cos(t) * r;
            if (distance > length) return false;
            *outDistance = distance;
            if (outAngle)
                *outAngle = std::atan2(origin.y + s * distance - position.y, origin.x + c * distance - position.x);
        }
        return true;
    }
    if (!bSwept) return false;
    V3 p = sub(prevPosition, origin);
    float prevPerp = cp * p.x + sp * p.y;
    // The circle has crossed the ray since the last frame only if the two side distances have
    // opposite signs, which makes their product negative.
    if (prevPerp * perp >= 0.0f) return false;
    if (outDistance) {
        float dPrev = std::sqrt(lengthSquared(p));
        float dCur = std::sqrt(lengthSquared(d));
        *outDistance = dPrev + (dCur - dPrev) * std::fabs(prevPerp) / (std::fabs(prevPerp) + std::fabs(perp));
        if (outAngle) *outAngle = angle + PI_F;
    }
    return true;
}

// The cone has no far end. A centre behind the origin is refused, even if the circle's edge
// reaches forward past it.
bool CollisionCircle::insideCone(const V3& origin, float angle, float aperture, bool bSwept) const
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    V3 d = sub(position, origin);
    float along = c * d.x + s * d.y;
    if (along < 0.0f) return false;
    float cp = std::cos(angle + PI_F / 2.0f);
    float sp = std::sin(angle + PI_F / 2.0f);
    float perp = cp * d.x + sp * d.y;
    // Example: an aperture of 60 degrees has a half-angle sine of 0.5, which allows 50 units to
    // the side at along = 100. A circle of radius 10 whose centre is 55 to the side counts as 45
    // and is inside.
    if (std::sin(aperture / 2.0f) * along > std::fabs(perp) - radius) return true;
    if (!bSwept) return false;
    V3 p = sub(prevPosition, origin);
    // A fast circle may jump from one side of the cone to the other. It counts if it was also in
    // front of the origin before and the side has changed sign.
    return c * p.x + s * p.y >= 0.0f && (cp * p.x + sp * p.y) * perp < 0.0f;
}

// The first matching case wins, so an intangible owner hides the circle's own flags, and a
// disabled circle does not show its damage factor. A factor of 0 alternates between two colours
// from frame to frame.
uint32_t CollisionCircle::debugColour(int32_t frame) const
{
    if (owner && owner->bIntangible) return 0xFF000000u;
    if (!bEnabled) return 0xFF800000u;
    if (damageFactor == 0.0f) return frame % 2 != 0 ? 0xFFFFFF00u : 0xFFFF0000u;
    if (bPrimary) return 0xFFFFFF00u;
    return 0xFF40FF00u;
}

void CollisionCircle::drawDebug()
{
    Skin* skin = findOptionalSkin(u"debugCircle:0");
    if (skin && skin->width > 0.0f) {
        Renderable mark;
        mark.color = debugColour(gameFrameNumber());
        // Scales the picture so that its half width equals the radius: a skin 64 wide and a radius
        // of 16 give 0.5. The width was checked above because it is the divisor.
        const float s = radius / (skin->width / 2.0f);
        const V3 scale(s, s, 1.0f);
        mark.setPlacement(skin, &position, nullptr, &scale, nullptr, nullptr);
        mark.render();
    }
    // The factor is written out only when it differs from the normal 1, so ordinary circles stay
    // unlabelled. It does not depend on the picture being found.
    if (damageFactor != 1.0f && global && global->fontTiny) {
        global->fontTiny->drawText(position, 0xFFFFFFFFu, TEXT_CENTER_X,
                                   formatString(u"%.2lf", static_cast<double>(damageFactor)));
    }
}
