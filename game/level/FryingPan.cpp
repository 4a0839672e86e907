// The orbiting pan: setup, orbit, keeping peers in step, spin animation and crash.
#include "game/level/FryingPan.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/images/Skin.h"
#include "engine/net/NetRole.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"

#include <cmath>
#include <numbers>

namespace pancalls
{

class RPCFryingPanSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCFryingPanSetup(ZeqBase* pan = nullptr, PlayerInfo* p = nullptr, float r = 0.0f, float s = 0.0f, float o = 0.0f)
        : RPC(true, true, false, pan), player(p), radius(r), speed(s), offset(o)
    {
    }
    // Reading and writing share this one routine, so the field order is the wire format and must
    // be the same on all peers.
    void serialize(Packet& packet) override
    {
        serializeTarget<FryingPan>(packet);
        packet.doPointer(player);
        packet.doFloat16(radius);
        packet.doFloat16(speed);
        packet.doFloat16(offset);
    }
    void execute() override { static_cast<FryingPan*>(target)->local_setup(player, radius, speed, offset); }
    PlayerInfo* player;
    float radius;
    float speed;
    float offset;
};

class RPCFryingPanSetAngle : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCFryingPanSetAngle(ZeqBase* pan = nullptr, float a = 0.0f) : RPC(true, true, false, pan), angle(a) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<FryingPan>(packet);
        packet.doFloat16(angle);
    }
    void execute() override { static_cast<FryingPan*>(target)->local_setAngle(angle); }
    float angle;
};

class RPCFryingPanOnCrash : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCFryingPanOnCrash(ZeqBase* pan = nullptr, CollisionCircle* a = nullptr, CollisionCircle* b = nullptr)
        : RPC(true, true, false, pan), own(a), other(b)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<FryingPan>(packet);
        packet.doPointer(own);
        packet.doPointer(other);
    }
    void execute() override { static_cast<FryingPan*>(target)->local_onCrash(own, other); }
    CollisionCircle* own;
    CollisionCircle* other;
};

ZEQ_REGISTER_CLASS(RPCFryingPanSetup, RPC);
ZEQ_REGISTER_CLASS(RPCFryingPanSetAngle, RPC);
ZEQ_REGISTER_CLASS(RPCFryingPanOnCrash, RPC);

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
constexpr int32_t MAX_FRAMES = 64;

} // namespace pancalls

using namespace pancalls;

ZEQ_REGISTER_CLASS(FryingPan, OwnedObject);

// The phase starts at random and is not serialized, so peers may show different frames of the same
// pan; only the look is affected.
FryingPan::FryingPan() : animationPhase(gameRandom.getF())
{
    ResourceManager* resources = zeq ? zeq->pResourceManager : nullptr;
    for (int32_t i = 0; resources && i < MAX_FRAMES; ++i) {
        auto* frame = resources->find<Skin>(false, formatString(u"fryingPan:%d", i));
        // Stops at the first gap: with frames 0, 1 and 3 present, only 0 and 1 are used. An empty
        // sheet is allowed, and tick checks for it.
        if (!frame) break;
        animationSheet.push_back(frame);
    }
    if (!animationSheet.empty()) setSkin(animationSheet.front());
}

void FryingPan::setup(PlayerInfo* player, float radius, float speed, float offset)
{
    RPCFryingPanSetup(this, player, radius, speed, offset).call();
}

void FryingPan::sendAngle()
{
    RPCFryingPanSetAngle(this, orbitAngle).call();
}

void FryingPan::local_setup(PlayerInfo* player, float radius, float speed, float offset)
{
    netSetPlayerOwner(player);
    orbitRadius = radius;
    orbitSpeed = speed;
    orbitOffset = offset;
    // Every run creates another circle, so setup is meant to run once per pan. The circle is
    // registered before attachTo because that is a remote call made on the circle itself.
    auto* circle = new CollisionCircle;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(circle, 0);
    circle->attachTo(this, V3(-14.0f, 0.0f, 0.0f), 22.0f);
    circle->netCallPostReplicate();
    circle->netCallPostReplicateTree();
}

float FryingPan::wrapOrbitAngle(float angle)
{
    // fmod keeps the sign of its input, so negative angles need one more turn: -0.5 becomes about
    // 5.78, while 7.0 becomes about 0.72.
    float a = std::fmod(angle, TWO_PI);
    if (a < 0.0f) a += TWO_PI;
    // fmod of a tiny negative value plus 2 pi rounds up to 2 pi itself.
    return a >= TWO_PI ? 0.0f : a;
}

int32_t FryingPan::animationFrame(float phase, int32_t frameCount)
{
    if (frameCount <= 0) return 0;
    // Folds the phase into a rise and a fall. With 9 frames, phases 0.25 and 0.75 both give t =
    // 0.5 and frame 4, and phase 0.5 gives the last frame, 8. A phase above 1 would make the index
    // negative, so callers must wrap it first.
    const float t = 2.0f * (phase < 0.5f ? phase : 1.0f - phase);
    return std::min(static_cast<int32_t>(static_cast<float>(frameCount - 1) * t), frameCount - 1);
}

void FryingPan::tick(double time, double dt)
{
    OwnedObject::tick(time, dt);
    // orbitAngle leaves out the offset, which is added afterwards; pans with equal speed and
    // different offsets therefore keep their spacing. The angle also advances while there is no
    // ship, so the pan rejoins the orbit further round.
    orbitAngle = wrapOrbitAngle(orbitAngle + orbitSpeed * static_cast<float>(dt));
    const float a = orbitOffset + orbitAngle;
    // Ships are absent while their player is dead: the pan keeps its place meanwhile.
    auto* player = playerOwner.as<PlayerInfo>();
    if (auto* ship = player ? dynamic_cast<Renderable*>(player->ship.get()) : nullptr)
        position = V3(ship->position.x + std::cos(a) * orbitRadius, ship->position.y + std::sin(a) * orbitRadius, 0.0f);
    // A quarter turn behind the orbit angle: directly above the ship a is pi/2 and the rotation is
    // 0.
    rotation.z = a - std::numbers::pi_v<float> / 2.0f;
    updateXform();
    if (ServerScope scope; scope.runs()) {
        auto* role = dynamic_cast<NetRole*>(NetRoleBase::current());
        // Peers advance the angle with their own dt and drift apart, so the server sends its angle
        // on every 100th net tick. Checking bNetTick keeps frames between net ticks from sending
        // the same count again.
        if (role && role->bNetTick && role->netTickCount % 100 == 0) sendAngle();
        if (!bDead) checkCrashCollisions();
    }
    if (ClientScope scope; scope.runs()) {
        // One full back-and-forth per second; the wrap keeps the phase in the range animationFrame
        // needs.
        animationPhase = std::fmod(animationPhase + static_cast<float>(dt), 1.0f);
        if (!animationSheet.empty())
            setSkin(animationSheet[static_cast<size_t>(
                animationFrame(animationPhase, static_cast<int32_t>(animationSheet.size())))]);
    }
}

void FryingPan::local_onCrash(CollisionCircle*, CollisionCircle*)
{
    // Only the server marks the pan dead, which also stops its crash tests in tick.
    if (ServerScope scope; scope.runs()) bDead = true;
}

void FryingPan::netPostReplicate()
{
    // Puts the pan's circles in the list of player circles; without a controller for the current
    // role they are not listed.
    if (GameControllerView* gc = GameControllerView::current()) addCollisionCirclesTo(gc->playerCircles);
}

void FryingPan::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    // These four values let a peer that receives the state continue the orbit without running the
    // setup, which would create another circle.
    packet.doFloat16(orbitSpeed);
    packet.doFloat16(orbitAngle);
    packet.doFloat16(orbitOffset);
    packet.doFloat16(orbitRadius);
}
