// The energy pull: setup, the orbit round its player's ship, the angle the server sends, and its
// end on a crash.
#include "game/enemies/hazards/EnergyPull.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/media/effects/BendQuad.h"
#include "engine/media/images/Quad.h"
#include "engine/net/NetRole.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>
#include <numbers>

namespace energypullcalls
{

class RPCEnergyPullSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCEnergyPullSetup(ZeqBase* pull = nullptr, PlayerInfo* p = nullptr, float r = 0.0f, float s = 0.0f, float o = 0.0f)
        : RPC(true, true, false, pull), player(p), radius(r), speed(s), offset(o)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<EnergyPull>(packet);
        packet.doPointer(player);
        packet.doFloat16(radius);
        packet.doFloat16(speed);
        packet.doFloat16(offset);
    }
    void execute() override { static_cast<EnergyPull*>(target)->local_setup(player, radius, speed, offset); }
    PlayerInfo* player;
    float radius, speed, offset;
};

// The first flag is false here, unlike in the setup call, because this one is for the clients
// only: the server's own angle is the one being sent.
class RPCEnergyPullSetAngle : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCEnergyPullSetAngle(ZeqBase* pull = nullptr, float a = 0.0f) : RPC(false, true, false, pull), angle(a) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<EnergyPull>(packet);
        packet.doFloat16(angle);
    }
    void execute() override { static_cast<EnergyPull*>(target)->local_setAngle(angle); }
    float angle;
};

// Carries both circles of the touch, although local_onCrash ends the pull whichever they are.
class RPCEnergyPullOnCrash : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCEnergyPullOnCrash(ZeqBase* pull = nullptr, CollisionCircle* a = nullptr, CollisionCircle* b = nullptr)
        : RPC(true, true, false, pull), own(a), other(b)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<EnergyPull>(packet);
        packet.doPointer(own);
        packet.doPointer(other);
    }
    void execute() override { static_cast<EnergyPull*>(target)->local_onCrash(own, other); }
    CollisionCircle* own;
    CollisionCircle* other;
};

} // namespace energypullcalls

using namespace energypullcalls;

ZEQ_REGISTER_CLASS(EnergyPull, OwnedObject);
ZEQ_REGISTER_CLASS(RPCEnergyPullSetup, RPC);
ZEQ_REGISTER_CLASS(RPCEnergyPullSetAngle, RPC);
ZEQ_REGISTER_CLASS(RPCEnergyPullOnCrash, RPC);

namespace
{

constexpr float PI = std::numbers::pi_v<float>;
constexpr float TWO_PI = 2.0f * PI;
constexpr int32_t BEND_SEGMENTS = 8;
// The anchor that puts the skin's origin at the middle of its left edge.
constexpr int LEFT_MIDDLE = 4;

} // namespace

// If the skin is missing or has no texture, pSkin is not set here. bendSkin then gives null, and
// the pull still orbits and collides, only without a look.
EnergyPull::EnergyPull()
{
    auto* source = dynamic_cast<Quad*>(findOptionalSkin(u"energyPull5:0"));
    if (!source || !source->texture) return;
    auto* skin = new BendQuad;
    skin->texture = source->texture;
    skin->uv = source->uv;
    skin->segments = BEND_SEGMENTS;
    skin->resetStrip();
    skin->setOriginAnchor(LEFT_MIDDLE);
    // The bent skin is made here for this pull alone, so the pull is marked as its owner.
    bOwnsSkin = true;
    pSkin = skin;
}

void EnergyPull::setup(PlayerInfo* owner, float radius, float speed, float offset)
{
    RPCEnergyPullSetup(this, owner, radius, speed, offset).call();
}

void EnergyPull::setAngle(float angle)
{
    RPCEnergyPullSetAngle(this, angle).call();
}

BendQuad* EnergyPull::bendSkin() const
{
    return dynamic_cast<BendQuad*>(pSkin);
}

float EnergyPull::orbitBend() const
{
    const BendQuad* skin = bendSkin();
    if (!skin || orbitRadius <= 0.0f) return 0.0f;
    return skin->width / orbitRadius;
}

// Run from both local_setup and netPostReplicate, because the radius may come by the setup call or
// with the state. The origin is anchored again after the bend, so that it is set on the bent
// shape.
void EnergyPull::bendOntoOrbit()
{
    if (BendQuad* skin = bendSkin()) {
        skin->setBend(orbitBend());
        skin->setOriginAnchor(LEFT_MIDDLE);
    }
}

// The radius has to be stored before the bend, which is worked out from it, and the bend has to be
// done before the circle is placed, since its offset is read from the bent skin.
void EnergyPull::local_setup(PlayerInfo* owner, float radius, float speed, float offset)
{
    netSetPlayerOwner(owner);
    orbitRadius = radius;
    angularSpeed = speed;
    angleOffset = offset;
    bendOntoOrbit();
    // The circle sits where the bent skin has its middle.
    V3 at;
    if (BendQuad* skin = bendSkin()) {
        const V3 middle = skin->deformPoint(V3());
        // Taking off the origin turns the skin's point into an offset from the pull's own
        // position. Without a skin the circle sits at that position.
        at = V3(middle.x - skin->origin.x, middle.y - skin->origin.y, 0.0f);
    }
    auto* circle = new CollisionCircle;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(circle, 0);
    circle->attachTo(this, at, CIRCLE_RADIUS);
    circle->netCallPostReplicate();
    circle->netCallPostReplicateTree();
    if (ServerScope scope; scope.runs()) bHidden = true;
}

void EnergyPull::local_setAngle(float angle)
{
    orbitAngle = wrapOrbitAngle(angle);
}

// Brings an angle of any size into one turn: 7 becomes about 0.717 and -1 becomes about 5.283. It
// serves the local steps, the angles received by call and those read with the state.
float EnergyPull::wrapOrbitAngle(float angle)
{
    // A received angle that is no number starts the orbit afresh.
    if (!std::isfinite(angle)) return 0.0f;
    float a = std::fmod(angle, TWO_PI);
    if (a < 0.0f) a += TWO_PI;
    // fmod of a tiny negative value plus 2 pi rounds up to 2 pi itself.
    return a >= TWO_PI ? 0.0f : a;
}

void EnergyPull::tick(double time, double dt)
{
    orbitAngle = wrapOrbitAngle(orbitAngle + angularSpeed * static_cast<float>(dt));
    // The offset is added only for placing. orbitAngle, which is also what setAngle sends, stays
    // free of it, and each peer adds its own copy.
    const float a = orbitAngle + angleOffset;
    // The ship is gone while its player is dead: the pull keeps its place meanwhile.
    auto* player = playerOwner.as<PlayerInfo>();
    if (auto* ship = player ? dynamic_cast<Renderable*>(player->ship.get()) : nullptr)
        position = V3(ship->position.x + orbitRadius * std::cos(a), ship->position.y + orbitRadius * std::sin(a),
                      ship->position.z);
    // A quarter turn on from the direction to the ship lays the skin along the orbit: at an angle
    // of 0 the pull is to the ship's right and points up.
    rotation = V3(0.0f, 0.0f, a + PI / 2.0f);
    updateXform();
    if (ServerScope scope; scope.runs()) {
        auto* role = dynamic_cast<NetRole*>(NetRoleBase::current());
        // Between these calls the clients turn the angle on by themselves from the angular speed;
        // the call takes out the drift that builds up.
        if (role && role->bNetTick && role->netTickCount % ANGLE_SYNC_TICKS == 0) setAngle(orbitAngle);
        // A crash sets bDead, so a pull that has already touched something is not tested again.
        if (!bDead) checkCrashCollisions();
    }
    OwnedObject::tick(time, dt);
}

void EnergyPull::local_onCrash(CollisionCircle*, CollisionCircle*)
{
    // Only the server ends the pull.
    if (ServerScope scope; scope.runs()) bDead = true;
}

// Puts the pull's circles among the players' circles when there is a controller, and bends the
// skin by the radius that has arrived by now.
void EnergyPull::netPostReplicate()
{
    if (GameControllerView* gc = GameControllerView::current()) addCollisionCirclesTo(gc->playerCircles);
    bendOntoOrbit();
}

void EnergyPull::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    packet.doFloat16(angularSpeed);
    packet.doFloat16(orbitAngle);
    packet.doFloat16(angleOffset);
    packet.doFloat16(orbitRadius);
    // A read angle gets the same treatment as one set by call, so a value that is no number
    // becomes 0 instead of spoiling each later step.
    if (packet.isReading()) orbitAngle = wrapOrbitAngle(orbitAngle);
}
