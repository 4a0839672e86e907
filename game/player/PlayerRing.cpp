// The shield ring.
#include "game/player/PlayerRing.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/media/images/Quad.h"
#include "engine/net/NetRole.h"
#include "game/effects/MeshSkin.h"
#include "game/player/PlayerInfo.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace playerringcalls
{

// Shows a pulsing shield ring that follows its owner's ship for a limited time. The setup call
// hands owner and duration to the peers, and each then counts the time down in its own tick. The
// look is computed from the time left alone, so peers that agree on the time show the same ring.
// The server scope ends the ring's life, while the client scope shapes the mesh and moves it with
// the ship.
class RPCPlayerRingSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPlayerRingSetup(ZeqBase* ring = nullptr, PlayerInfo* o = nullptr, float d = 0.0f)
        : RPC(true, true, false, ring), owner(o), duration(d)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PlayerRing>(packet);
        packet.doPointer(owner);
        packet.doFloat16(duration);
    }
    void execute() override { static_cast<PlayerRing*>(target)->local_setup(owner, duration); }
    PlayerInfo* owner;
    float duration;
};

} // namespace playerringcalls

using namespace playerringcalls;

ZEQ_REGISTER_CLASS(PlayerRing, OwnedObject);
ZEQ_REGISTER_CLASS(RPCPlayerRingSetup, RPC);

namespace
{
// One half period of cos(8t), so the burst starts exactly where the pulse is smallest.
constexpr double BURST_TIME = std::numbers::pi / 8.0;
}

PlayerRing::PlayerRing()
{
    bDrawnBehindOwner = true;
    bShieldsOwner = true;
    auto* quad = dynamic_cast<Quad*>(findOptionalSkin(u"ringA:0"));
    // The mesh is made even when the picture is missing, because tick uses it without a test.
    mesh = new MeshSkin;
    mesh->init(64, 2);
    if (quad) {
        mesh->setSourceQuad(quad, false, true, false);
        mesh->setTextureTiling(0.0f, 0.0f, 3.0f * quad->width, -1.0f, false);
    }
    bOwnsSkin = true;
    setSkin(mesh);
}

PlayerRing::Look PlayerRing::lookAt(double left)
{
    const float t = static_cast<float>(left);
    // Runs between 0 and 1 with a period of π/4 s. At π/8 s left f is 0, so both formulas give
    // radii 50 and 25 and the change to the burst does not jump. At 0 s left f is 1, giving 850
    // and 425.
    const float f = 0.5f * std::cos(8.0f * t) + 0.5f;
    if (left > BURST_TIME) return {50.0f + 50.0f * f, 25.0f + 25.0f * f, -1};
    return {50.0f + 800.0f * f, 25.0f + 400.0f * f, static_cast<int32_t>(left / BURST_TIME * 255.0)};
}

void PlayerRing::setup(PlayerInfo* owner, double duration)
{
    RPCPlayerRingSetup(this, owner, static_cast<float>(duration)).call();
}

void PlayerRing::local_setup(PlayerInfo* owner, double duration)
{
    sendPlayerOwner(owner);
    timeLeft = duration;
    if (ServerScope scope; scope.runs()) bHidden = true;
}

void PlayerRing::tick(double time, double dt)
{
    timeLeft = std::max(timeLeft - dt, 0.0);
    if (ServerScope scope; scope.runs()) {
        // Other peers stay at 0 until the removal reaches them. The alpha is 0 by then, so the
        // ring is already invisible.
        if (timeLeft <= 0.0) bDead = true;
    }
    if (ClientScope scope; scope.runs()) {
        const Look look = lookAt(timeLeft);
        mesh->layoutRing(look.outer, look.inner);
        lastOuter = look.outer;
        lastInner = look.inner;
        // Replaces only the top byte and keeps the owner's colour. Halfway through the burst the
        // alpha is 127, so 0xff00c0ff becomes 0x7f00c0ff.
        if (look.alpha >= 0) color = (color & 0x00ffffffu) | (static_cast<uint32_t>(look.alpha) << 24);
        mesh->applyWave(static_cast<float>(time * 16.0), 2.0f, 12.0f * std::numbers::pi_v<float>, 0.0f, 1.0f, 1.0f,
                        1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
        mesh->updateVertexBuffer();
        PlayerInfo* owner = playerOwner.as<PlayerInfo>();
        // Without a ship the ring stays at its last position.
        if (auto* ship = owner ? dynamic_cast<Renderable*>(owner->ship.get()) : nullptr) position = ship->position;
        updateXform();
    }
}

void PlayerRing::netSerializeState(Packet& packet)
{
    GameObject::netSerializeState(packet);
    float left = static_cast<float>(timeLeft);
    packet.doFloat16(left);
    // The stream carries a float, so the value goes through a local copy and is stored only when
    // reading, with negatives raised to 0.
    if (packet.isReading()) timeLeft = std::max(0.0f, left);
}

void PlayerRing::netPostReplicate()
{
    if (PlayerInfo* owner = playerOwner.as<PlayerInfo>()) color = owner->colourKey;
}
