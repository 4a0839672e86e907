// The crab's claw: its calls, the cargo, the server's aim test and the launch of the ball.
#include "game/enemies/bosses/crab/CrabSegment5Launch.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetRole.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/projectiles/BulletEnergyBall.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>
#include <cstring>

namespace crabclawcalls
{

// Runs after a target has been read as a wider class. If the object is not an Owner, the target is
// dropped and the packet marked bad, because execute casts statically and would otherwise treat
// some other segment as a claw. A null target is left as it is, and nothing happens while writing.
template <class Owner> void refuseUnless(Packet& packet, RPC& call)
{
    if (!packet.isReading() || !call.target || dynamic_cast<Owner*>(call.target)) return;
    call.target = nullptr;
    packet.setReadError();
}

class RPCCrabSegment5LaunchConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCrabSegment5LaunchConstruct(ZeqBase* s = nullptr, const V3& at = V3(), float sc = 1.0f, float chain = 1.0f,
                                   bool m = false)
        : RPC(true, true, false, s), x(at.x), y(at.y), scale(sc), chainScale(chain), bMirrored(m)
    {
    }
    void serialize(Packet& packet) override
    {
        // The target is read as the base segment class and narrowed by refuseUnless at the end,
        // once the five fields have been taken from the packet.
        serializeTarget<CrabSegment5>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(scale);
        packet.doFloat16(chainScale);
        packet.doBool(bMirrored);
        refuseUnless<CrabSegment5Launch>(packet, *this);
    }
    void execute() override
    {
        static_cast<CrabSegment5Launch*>(target)->local_construct(V3(x, y, 0.0f), scale, chainScale, bMirrored);
    }
    float x, y, scale, chainScale;
    bool bMirrored;
};

class RPCCrabSegment5LaunchSetCargo : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCrabSegment5LaunchSetCargo(ZeqBase* s = nullptr, int32_t t = 0) : RPC(true, true, false, s), type(t) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<CrabSegment5Launch>(packet);
        packet.doVarInt(type);
    }
    void execute() override { static_cast<CrabSegment5Launch*>(target)->local_setCargo(type); }
    int32_t type;
};

class RPCCrabSegment5LaunchSetTarget : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCrabSegment5LaunchSetTarget(ZeqBase* s = nullptr, PlayerInfo* p = nullptr) : RPC(true, true, false, s), player(p)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CrabSegment5Launch>(packet);
        // The reference travels as a plain ZeqBase pointer, so it goes through a local. When
        // writing, the member needs no update and the method stops early.
        ZeqBase* object = player;
        packet.doPointer2(object);
        if (!packet.isReading()) return;
        // Only a player's record is aimed at; anything else is damaged data.
        player = dynamic_cast<PlayerInfo*>(object);
        // A null reference is valid and clears the target. Only an object of another class counts
        // as an error.
        if (object && !player) packet.setReadError();
    }
    void execute() override { static_cast<CrabSegment5Launch*>(target)->local_setTarget(player); }
    PlayerInfo* player;
};

class RPCCrabSegment5LaunchLaunch : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCrabSegment5LaunchLaunch(ZeqBase* s = nullptr, const V3& at = V3(), float a = 0.0f)
        : RPC(true, true, false, s), x(at.x), y(at.y), angle(a)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CrabSegment5Launch>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(angle);
    }
    void execute() override { static_cast<CrabSegment5Launch*>(target)->local_launch(V3(x, y, 0.0f), angle); }
    float x, y, angle;
};

class RPCCrabSegment5LaunchSetForceLaunch : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCrabSegment5LaunchSetForceLaunch(ZeqBase* s = nullptr, bool v = false) : RPC(true, true, false, s), value(v) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<CrabSegment5Launch>(packet);
        packet.doBool(value);
    }
    void execute() override { static_cast<CrabSegment5Launch*>(target)->local_setForceLaunch(value); }
    bool value;
};

} // namespace crabclawcalls

using namespace crabclawcalls;

ZEQ_REGISTER_CLASS(CrabSegment5Launch, CrabSegment5);
ZEQ_REGISTER_CLASS(RPCCrabSegment5LaunchConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCCrabSegment5LaunchSetCargo, RPC);
ZEQ_REGISTER_CLASS(RPCCrabSegment5LaunchSetTarget, RPC);
ZEQ_REGISTER_CLASS(RPCCrabSegment5LaunchLaunch, RPC);
ZEQ_REGISTER_CLASS(RPCCrabSegment5LaunchSetForceLaunch, RPC);

namespace
{

// The debug view's cone: its apex and its far corners.
constexpr uint32_t CONE_APEX_COLOUR = 0x2000FFFFu;
constexpr uint32_t CONE_FAR_COLOUR = 0x40FFFFFFu;

// A cargo type as the claw can carry it: anything else (from the wire or a state copy) is none.
int32_t knownCargo(int32_t type)
{
    if (type == CrabSegment5Launch::CARGO_NONE || type == CrabSegment5Launch::CARGO_ENERGY_BALL) return type;
    ZEQ_LOG(u"Unknown cargo type %d: the claw carries nothing.", type);
    return CrabSegment5Launch::CARGO_NONE;
}

} // namespace

// aimAperture is the full width of the cone, 11.25 degrees. It is not part of netSerializeState,
// so a change made on one peer does not reach the others that way.
CrabSegment5Launch::CrabSegment5Launch() : aimAperture(creature::PI / 16.0f)
{
    cargoSprite.position = V3(CARGO_X, 0.0f, 0.0f);
    // This turns the picture only. cargoHeading works out the shot's direction from the claw's own
    // axis, so a different turn here needs a matching change there.
    cargoSprite.rotation = V3(0.0f, 0.0f, -creature::PI / 2.0f);
    cargoSprite.updateXform();
    setSkin(findOptionalSkin(u"bossCrab5Attachments:0"));
}

CrabSegment5Launch::~CrabSegment5Launch() = default;

// ---- senders ----

void CrabSegment5Launch::construct(const V3& at, float segmentScale, float frameScale, bool bMirror)
{
    RPCCrabSegment5LaunchConstruct(this, at, segmentScale, frameScale, bMirror).call();
}

void CrabSegment5Launch::setCargo(int32_t type)
{
    RPCCrabSegment5LaunchSetCargo(this, type).call();
}

void CrabSegment5Launch::setTarget(PlayerInfo* player)
{
    RPCCrabSegment5LaunchSetTarget(this, player).call();
}

void CrabSegment5Launch::launch(const V3& at, float angle)
{
    RPCCrabSegment5LaunchLaunch(this, at, angle).call();
}

void CrabSegment5Launch::setForceLaunch(bool value)
{
    RPCCrabSegment5LaunchSetForceLaunch(this, value).call();
}

// ---- construction and cargo ----

void CrabSegment5Launch::local_construct(const V3& at, float segmentScale, float frameScale, bool bMirror)
{
    // This has to come first: the circle is attached to a segment that is already set up, and its
    // radius below uses chainScale.
    constructSegment(at, segmentScale, frameScale, bMirror);
    auto* circle = new CollisionCircle;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(circle, 0);
    // Only the radius is multiplied by chainScale here, not the offset. With a chainScale of 0.75
    // the radius is 24 * 0.75 = 18, and with 0.5625 it is 13.5.
    circle->attachTo(this, V3(CIRCLE_X, CIRCLE_Y, 0.0f), CIRCLE_RADIUS * chainScale);
    circle->netCallPostReplicate();
    circle->netCallPostReplicateTree();
}

void CrabSegment5Launch::netPostReplicate()
{
    CrabSegment5::netPostReplicate();
    // The inverse scale cancels the frame the claw hangs in: for 0.5625 the sprite gets about
    // 1.78, and the product is 1 again. A chainScale of zero, or one that is not finite, falls
    // back to 1 so that no infinite scale reaches the matrix.
    const float s = chainScale != 0.0f && std::isfinite(chainScale) ? 1.0f / chainScale : 1.0f;
    cargoSprite.scale = V3(s, s, 1.0f);
    cargoSprite.updateXform();
    // netSerializeState changes cargoType without touching the picture, so the skin is brought
    // into line here.
    updateCargoSkin();
}

void CrabSegment5Launch::local_setCargo(int32_t type)
{
    cargoType = knownCargo(type);
    updateCargoSkin();
}

void CrabSegment5Launch::updateCargoSkin()
{
    // An empty claw loses only its skin. The sprite object and its transform stay, and cargoOrigin
    // keeps relying on them.
    cargoSprite.setSkin(cargoType == CARGO_ENERGY_BALL ? findOptionalSkin(u"energyBallLaunch:0") : nullptr);
}

void CrabSegment5Launch::local_setTarget(PlayerInfo* player)
{
    target.set(player);
}

PlayerInfo* CrabSegment5Launch::getTarget() const
{
    return target.as<PlayerInfo>();
}

// ---- aim and launch ----

float CrabSegment5Launch::cargoHeading()
{
    // The claw's origin and a point one unit along its axis are both taken to the world, so their
    // difference includes the rotation of the whole chain. An axis at angle 0 gives a heading of
    // -pi/2, or +pi/2 on a mirrored arm. The result is not wrapped and can lie outside [-pi, pi].
    const V3 o = local2world(V3());
    const V3 x = local2world(V3(1.0f, 0.0f, 0.0f));
    const float m = bMirrored ? -1.0f : 1.0f;
    return std::atan2(x.y - o.y, x.x - o.x) - m * creature::PI / 2.0f;
}

bool CrabSegment5Launch::targetInCone(const V3& origin, float heading)
{
    // The ship is looked up afresh on each test, through the player's record, so a player who has
    // changed or lost a ship is handled without setting the target again.
    PlayerInfo* player = getTarget();
    auto* ship = player ? dynamic_cast<PlayerObject*>(player->ship.get()) : nullptr;
    CollisionCircle* circle = ship ? ship->findPrimaryCircle() : nullptr;
    if (!circle) return false;
    const float m = bMirrored ? -1.0f : 1.0f;
    // The cone's middle is half an aperture to the side of the heading, so the heading is one edge
    // of the cone. For a heading of 0 it spans 0 to 11.25 degrees, and on a mirrored arm -11.25 to
    // 0. renderAimCone repeats this sum and must be kept in step.
    return circle->insideCone(origin, heading + m * aimAperture / 2.0f, aimAperture, true);
}

void CrabSegment5Launch::tick(double time, double dt)
{
    CrabSegment5::tick(time, dt);
    // The cargo hangs from the claw's transform as the segment's tick left it. This is done before
    // the aim test because cargoOrigin reads its position through the sprite.
    cargoSprite.setPostMatrix(xform);
    if (ServerScope scope; scope.runs()) {
        // Both cargo and a target are required, so even a forced launch does nothing while the
        // claw has no target.
        if (cargoType != CARGO_NONE && getTarget()) {
            const float heading = cargoHeading();
            const V3 origin = cargoOrigin();
            // A forced shot skips the cone test but still leaves from the cargo's place along its
            // current heading.
            if (bForceLaunch || targetInCone(origin, heading)) launch(origin, heading);
        }
    }
    // The force lasts for one tick, whether or not it was used. A force that finds the claw empty
    // is therefore lost and does not fire the next cargo as soon as it is loaded.
    bForceLaunch = false;
}

void CrabSegment5Launch::local_launch(const V3& at, float angle)
{
    // The body checks the cargo again, so a peer whose claw is already empty makes no ball.
    if (cargoType == CARGO_ENERGY_BALL) {
        auto* ball = new BulletEnergyBall;
        if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(ball, 0);
        ball->launch(at, angle, BALL_SPEED, BALL_SCALE, BALL_COLOUR);
        ball->netCallPostReplicate();
        ball->netCallPostReplicateTree();
        GameControllerView* gc = GameControllerView::current();
        if (gc && gc->enemyShotLayer) gc->enemyShotLayer->netAddChild(ball);
    }
    // Emptying the claw stops tick from launching again until setCargo loads it. It has to follow
    // the branch above, which reads cargoType.
    setCargo(CARGO_NONE);
}

// ---- looks and state ----

void CrabSegment5Launch::render()
{
    // CrabSegment5 declares no render of its own, so Enemy's is called directly. A render added to
    // CrabSegment5 would be bypassed here.
    Enemy::render();
    cargoSprite.render();
    if (zeq && (zeq->debugLevel & 0x100)) renderAimCone();
}

void CrabSegment5Launch::renderAimCone()
{
    GfxDevice* device = zeq->pZeqGraphics ? zeq->pZeqGraphics->dxDevice : nullptr;
    if (!device) return;
    const V3 apex = cargoOrigin();
    const float m = bMirrored ? -1.0f : 1.0f;
    const float centre = cargoHeading() + m * aimAperture / 2.0f;
    // These are the two edges of the cone that targetInCone tests, one of them being the cargo's
    // heading itself.
    const float a0 = centre - aimAperture / 2.0f, a1 = centre + aimAperture / 2.0f;
    VertexBuffer buffer(3);
    buffer.vertices[0] = {apex.x, apex.y, 0.0f, CONE_APEX_COLOUR, 0.0f, 0.0f};
    buffer.vertices[1] = {
        apex.x + std::cos(a0) * CONE_LENGTH, apex.y + std::sin(a0) * CONE_LENGTH, 0.0f, CONE_FAR_COLOUR, 0.0f, 0.0f};
    buffer.vertices[2] = {
        apex.x + std::cos(a1) * CONE_LENGTH, apex.y + std::sin(a1) * CONE_LENGTH, 0.0f, CONE_FAR_COLOUR, 0.0f, 0.0f};
    buffer.upload();
    // The corners are already in world coordinates, so the world transform must be the identity or
    // they would be moved a second time.
    Matrix identity = matrixIdentity();
    device->setTransform(GFXTS_WORLD, &identity);
    buffer.draw(nullptr, VertexBuffer::TRIANGLE_LIST, 0, 3);
}

void CrabSegment5Launch::netSerializeState(Packet& packet)
{
    // The same code writes and reads, so the order of the fields is the format: the segment's
    // state first, then the target, the cargo and the force bit.
    CrabSegment5::netSerializeState(packet);
    ZeqBase* aimed = target.get();
    packet.doPointer2(aimed);
    packet.doVarInt(cargoType);
    packet.doBool(bForceLaunch);
    if (!packet.isReading()) return;
    // Only a player's record is aimed at; anything else is damaged data.
    if (aimed && !dynamic_cast<PlayerInfo*>(aimed)) {
        packet.setReadError();
        aimed = nullptr;
    }
    target.set(aimed);
    cargoType = knownCargo(cargoType);
}
