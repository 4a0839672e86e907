// Coins: their spawn, flight, bounces and values.
#include "game/projectiles/pickups/CollectibleCoin.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/audio/Sound.h"
#include "engine/net/NetRole.h"
#include "game/level/GameControllerView.h"
#include "game/session/GameStatistics.h"
#include "game/shell/ResourceLookup.h"

#include <cmath>
#include <numbers>

namespace coincalls
{

// Implements two kinds of coin over the shared pickup logic. Each is spawned by a call whose
// execute runs local_spawn, has its type turned into points and size in netPostReplicate, and
// plays its effects in collect. The first kind draws a random velocity, falls and bounces, and the
// server sends its motion after a bounce. The second flies straight at the velocity it was given
// until it leaves the view or its lifetime runs out. Types are numbered from 0 in the first kind
// and from 1 in the second.
class RPCCollectibleCoinSpawn : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCollectibleCoinSpawn(ZeqBase* item = nullptr, int32_t t = 0, float px = 0.0f, float py = 0.0f, float pz = 0.0f)
        : RPC(true, true, false, item), type(t), x(px), y(py), z(pz)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CollectibleCoin>(packet);
        packet.doVarInt(type);
        packet.doFloat16(x);
        packet.doFloat16(y);
        // z stays out of the packet, so the reading side has to set it itself.
        if (packet.isReading()) z = 0.0f;
    }
    void execute() override { static_cast<CollectibleCoin*>(target)->local_spawn(type, x, y, z); }
    int32_t type;
    float x, y, z;
};

// Carries position as well as velocity, so a peer that has drifted is put back in place and not
// merely turned round.
class RPCCollectibleCoinSyncMotion : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCollectibleCoinSyncMotion(ZeqBase* item = nullptr, float px = 0.0f, float py = 0.0f, float pvx = 0.0f,
                                 float pvy = 0.0f)
        : RPC(true, true, false, item), x(px), y(py), vx(pvx), vy(pvy)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CollectibleCoin>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(vx);
        packet.doFloat16(vy);
    }
    void execute() override { static_cast<CollectibleCoin*>(target)->local_syncMotion(x, y, vx, vy); }
    float x, y, vx, vy;
};

// Unlike the bouncing coin's spawn, this one transmits the velocity, because the caller chooses
// it.
class RPCCollectibleFloatingCoinSpawn : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCollectibleFloatingCoinSpawn(ZeqBase* item = nullptr, int32_t t = 0, float px = 0.0f, float py = 0.0f,
                                    float pz = 0.0f, float pvx = 0.0f, float pvy = 0.0f)
        : RPC(true, true, false, item), type(t), x(px), y(py), z(pz), vx(pvx), vy(pvy)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CollectibleFloatingCoin>(packet);
        packet.doVarInt(type);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(vx);
        packet.doFloat16(vy);
        if (packet.isReading()) z = 0.0f;
    }
    void execute() override { static_cast<CollectibleFloatingCoin*>(target)->local_spawn(type, x, y, z, vx, vy); }
    int32_t type;
    float x, y, z, vx, vy;
};

ZEQ_REGISTER_CLASS(RPCCollectibleCoinSpawn, RPC);
ZEQ_REGISTER_CLASS(RPCCollectibleCoinSyncMotion, RPC);
ZEQ_REGISTER_CLASS(RPCCollectibleFloatingCoinSpawn, RPC);

constexpr uint32_t COIN_COLOUR = 0xFFFAD156u;
constexpr float PI = std::numbers::pi_v<float>;

// Points and scale of the coin values, lowest first.
void applyCoinValue(Collectible& coin, int32_t value)
{
    // The value indexes the table unchecked; callers must have limited it to 0 to 2 first. Value 2
    // keeps the scale the coin already has.
    static const int32_t points[3] = {100, 1000, 10000};
    coin.points = points[value];
    if (value == 0) coin.setScaleXY(0.6f);
    if (value == 1) coin.setScaleXY(0.8f);
}

} // namespace coincalls

using namespace coincalls;

ZEQ_REGISTER_CLASS(CollectibleCoin, Collectible);
ZEQ_REGISTER_CLASS(CollectibleFloatingCoin, Collectible);

// An unknown type is fatal on the server, where spawning it is a programming error. Elsewhere the
// item is only logged and hidden, and the hidden flag later silences its collect effects.
void rejectPickupType(Collectible* item, int32_t type, const char* function)
{
    if (ServerScope scope; scope.runs()) ::zeqFatal(function, __FILE__, __LINE__, UString(u"Unknown type."));
    ZEQ_LOG(u"Unknown type %d received for item %d; it is dropped.", type, item->objectUID);
    item->bHidden = true;
}

void collectCoinEffects(const V3& at)
{
    playPositionalSound(static_cast<Sound*>(findOptionalResource(u"coinSound")), at, 0.0f, 0.3f);
    // Each peer that runs collect adds to its own controller's statistics.
    if (GameControllerView* gc = GameControllerView::current()) gc->waveStatistics.coinsCollected.add(1);
}

CollectibleCoin::CollectibleCoin() : frames(textureFrames(u"coin")), animationPhase(gameRandom.getF())
{
    // Gives the coin a picture before its first animated tick; with no frames it stays without
    // one.
    if (!frames.empty()) setSkin(frames.front());
}

void CollectibleCoin::spawn(int32_t type, float x, float y, float z)
{
    RPCCollectibleCoinSpawn(this, type, x, y, z).call();
}

void CollectibleCoin::spawnAsDrop(int32_t variant, const V3& at)
{
    spawn(variant, at.x, at.y, at.z);
}

void CollectibleCoin::syncMotion()
{
    RPCCollectibleCoinSyncMotion(this, position.x, position.y, velocity.x, velocity.y).call();
}

void CollectibleCoin::local_syncMotion(float x, float y, float vx, float vy)
{
    // The transform is rebuilt at once, so the corrected place does not wait for the next tick.
    position = V3(x, y, 0.0f);
    updateXform();
    velocity = V3(vx, vy, 0.0f);
}

void CollectibleCoin::local_spawn(int32_t type, float x, float y, float z)
{
    coinType = type;
    // The velocity is not part of the spawn call: each peer draws it here from the shared
    // generator. An extra or missing draw on one peer would make the coin's flight differ until
    // the next sync.
    const V3 v = randomLaunchVelocity();
    position = V3(x, y, z);
    updateXform();
    velocity = v;
    if (GameControllerView* gc = GameControllerView::current()) gc->waveStatistics.coinsSpawned.add(1);
}

void CollectibleCoin::netPostReplicate()
{
    color = COIN_COLOUR;
    // Type 1, for example, is worth 1000 points at scale 0.8. The return matters, as
    // applyCoinValue would index outside its table.
    if (coinType < 0 || coinType > 2) {
        rejectPickupType(this, coinType, "CollectibleCoin::netPostReplicate");
        return;
    }
    applyCoinValue(*this, coinType);
}

void CollectibleCoin::tick(double time, double dt)
{
    // The base tick does the pickup test, so it sees the position from before this tick's fall. A
    // coin collected there is already dead, and bounceOffEdges then reports no bounce for it.
    Collectible::tick(time, dt);
    fall(velocity, acceleration, dt);
    updateXform();
    if (ServerScope scope; scope.runs()) {
        // Motion is sent only on a bounce; in between, each peer works out the fall from the same
        // acceleration.
        if (bounceOffEdges(velocity)) syncMotion();
    }
    if (ClientScope scope; scope.runs()) animateFrames(frames, animationPhase, dt);
}

void CollectibleCoin::netSerializeState(Packet& packet)
{
    // The base state comes first, and both directions must keep this order. Velocity is included
    // so that a peer receiving the state can carry on the flight.
    Collectible::netSerializeState(packet);
    packet.doVarInt(coinType);
    packet.doFloat16(velocity.x);
    packet.doFloat16(velocity.y);
    if (packet.isReading()) velocity.z = 0.0f;
}

void CollectibleCoin::collect(CollisionCircle* circle)
{
    Collectible::collect(circle);
    // A coin hidden for its unknown type makes no sound and is not counted as collected.
    if (!bHidden) collectCoinEffects(position);
}

CollectibleFloatingCoin::CollectibleFloatingCoin() : frames(textureFrames(u"coin")), animationPhase(gameRandom.getF())
{
    if (!frames.empty()) setSkin(frames.front());
}

void CollectibleFloatingCoin::spawn(int32_t type, float x, float y, float vx, float vy, float z)
{
    // Mind the order: this method takes z last, while the call takes it ahead of the velocity.
    RPCCollectibleFloatingCoinSpawn(this, type, x, y, z, vx, vy).call();
}

void CollectibleFloatingCoin::spawnAsDrop(int32_t variant, const V3& at)
{
    // A dropped coin gets zero velocity, so it hangs where it was dropped, turning, until taken or
    // timed out.
    spawn(variant, at.x, at.y, 0.0f, 0.0f, at.z);
}

void CollectibleFloatingCoin::local_spawn(int32_t type, float x, float y, float z, float vx, float vy)
{
    coinType = type;
    position = V3(x, y, z);
    velocity = V3(vx, vy, 0.0f);
    // The starting turn is drawn locally and never sent in the spawn call, so it may differ
    // between peers; position and velocity do not depend on it.
    rotation.z = gameRandom.getF() * 2.0f * PI;
    updateXform();
    if (GameControllerView* gc = GameControllerView::current()) gc->waveStatistics.coinsSpawned.add(1);
}

void CollectibleFloatingCoin::netPostReplicate()
{
    color = COIN_COLOUR;
    // Types run from 1 to 3 here and are shifted down by one for the value table: type 1 pays 100
    // and type 3 pays 10000.
    if (coinType < 1 || coinType > 3) {
        rejectPickupType(this, coinType, "CollectibleFloatingCoin::netPostReplicate");
        return;
    }
    applyCoinValue(*this, coinType - 1);
}

void CollectibleFloatingCoin::tick(double time, double dt)
{
    Collectible::tick(time, dt);
    const auto step = static_cast<float>(dt);
    // No acceleration is applied, so the course stays straight.
    position = V3(position.x + velocity.x * step, position.y + velocity.y * step, position.z + velocity.z * step);
    updateXform();
    if (ServerScope scope; scope.runs()) {
        // The top edge counts because nothing pulls this coin back down.
        removeWhenGone(velocity, true);
        // Only the server counts the lifetime down, and it is not in the serialized state; other
        // peers do not end the coin by themselves.
        lifetime -= dt;
        if (lifetime < 0.0) bDead = true;
    }
    if (ClientScope scope; scope.runs()) {
        animateFrames(frames, animationPhase, dt);
        // The turn is added after updateXform, so it shows once the transform is next rebuilt.
        rotation.z += 2.0f * step;
    }
}

void CollectibleFloatingCoin::netSerializeState(Packet& packet)
{
    Collectible::netSerializeState(packet);
    packet.doVarInt(coinType);
    packet.doFloat16(velocity.x);
    packet.doFloat16(velocity.y);
    // The third component is not sent and is cleared on reading, which keeps the flight in the
    // plane.
    if (packet.isReading()) velocity.z = 0.0f;
}

void CollectibleFloatingCoin::collect(CollisionCircle* circle)
{
    Collectible::collect(circle);
    if (!bHidden) collectCoinEffects(position);
}
