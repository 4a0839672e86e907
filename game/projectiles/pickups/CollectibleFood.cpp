// Food: spawn, flight, kinds and eating.
#include "game/projectiles/pickups/CollectibleFood.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/audio/Sound.h"
#include "engine/media/audio/SoundGroup.h"
#include "engine/net/NetRole.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/pickups/CollectibleCoin.h"
#include "game/shell/ResourceLookup.h"

#include <numbers>

namespace foodcalls
{

// Gives food its network calls, its value tables and its behaviour from spawn to being eaten.
// spawn and syncMotion each build an RPC aimed at the item, and its execute runs the matching
// local_ method. The kind chosen at spawn drives the rest: netPostReplicate derives skin, units
// and points from it, so the kind has to be set by then. tick moves the item, and a bounce found
// under the server scope goes out through syncMotion. collect finally feeds the units to the
// player and to the wave's statistics.
class RPCCollectibleFoodSpawn : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCollectibleFoodSpawn(ZeqBase* item = nullptr, int32_t k = 0, float px = 0.0f, float py = 0.0f, float pz = 0.0f)
        : RPC(true, true, false, item), kind(k), x(px), y(py), z(pz)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CollectibleFood>(packet);
        packet.doVarInt(kind);
        packet.doFloat16(x);
        packet.doFloat16(y);
        // z is not sent, so a call read from a packet spawns the food at z 0.
        if (packet.isReading()) z = 0.0f;
    }
    void execute() override { static_cast<CollectibleFood*>(target)->local_spawn(kind, x, y, z); }
    int32_t kind;
    float x, y, z;
};

class RPCCollectibleFoodSyncMotion : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCollectibleFoodSyncMotion(ZeqBase* item = nullptr, float px = 0.0f, float py = 0.0f, float pvx = 0.0f,
                                 float pvy = 0.0f)
        : RPC(true, true, false, item), x(px), y(py), vx(pvx), vy(pvy)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CollectibleFood>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(vx);
        packet.doFloat16(vy);
    }
    void execute() override { static_cast<CollectibleFood*>(target)->local_syncMotion(x, y, vx, vy); }
    float x, y, vx, vy;
};

ZEQ_REGISTER_CLASS(RPCCollectibleFoodSpawn, RPC);
ZEQ_REGISTER_CLASS(RPCCollectibleFoodSyncMotion, RPC);

// Both tables are indexed by kind: kind 1 gives 10 units and 1000 points, kind 9 gives 5 units and
// 12800 points.
constexpr int32_t kUnits[CollectibleFood::KIND_COUNT] = {1, 10, 3, 1, 1, 1, 2, 3, 4, 5};
constexpr int32_t kPoints[CollectibleFood::KIND_COUNT] = {100, 1000, 1000, 200, 400, 800, 1600, 3200, 6400, 12800};
constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;

} // namespace foodcalls

using namespace foodcalls;

ZEQ_REGISTER_CLASS(CollectibleFood, Collectible);

// A draw of 0.25 gives a spin rate of -pi, half a turn per unit of time clockwise; 0.5 gives no
// spin.
CollectibleFood::CollectibleFood()
    : spinRate(gameRandom.getF() * 2.0f * TWO_PI - TWO_PI), spinAngle(gameRandom.getF() * TWO_PI)
{
}

int32_t CollectibleFood::unitsOf(int32_t kind)
{
    return kind >= 0 && kind < KIND_COUNT ? kUnits[kind] : 0;
}

int32_t CollectibleFood::pointsOf(int32_t kind)
{
    return kind >= 0 && kind < KIND_COUNT ? kPoints[kind] : 0;
}

void CollectibleFood::spawn(int32_t kind, float x, float y, float z)
{
    RPCCollectibleFoodSpawn(this, kind, x, y, z).call();
}

void CollectibleFood::spawnAsDrop(int32_t variant, const V3& at)
{
    spawn(variant, at.x, at.y, at.z);
}

void CollectibleFood::syncMotion()
{
    RPCCollectibleFoodSyncMotion(this, position.x, position.y, velocity.x, velocity.y).call();
}

void CollectibleFood::local_syncMotion(float x, float y, float vx, float vy)
{
    position = V3(x, y, 0.0f);
    updateXform();
    velocity = V3(vx, vy, 0.0f);
}

// The launch velocity is not an argument of the call; it is drawn here, when the call executes.
void CollectibleFood::local_spawn(int32_t kind, float x, float y, float z)
{
    foodKind = kind;
    const V3 v = randomLaunchVelocity();
    position = V3(x, y, z);
    updateXform();
    velocity = v;
}

void CollectibleFood::netPostReplicate()
{
    // NOT_SPAWNED equals KIND_COUNT, so a food that never got a kind fails this test too, before
    // it can index past the tables.
    if (foodKind < 0 || foodKind >= KIND_COUNT) {
        rejectPickupType(this, foodKind, "CollectibleFood::netPostReplicate");
        return;
    }
    setSkin(findOptionalSkin(formatString(u"food:%d", foodKind)));
    foodUnits = kUnits[foodKind];
    points = kPoints[foodKind];
    // Must follow the lookup above, since it adds foodUnits, which is 0 until then.
    if (GameControllerView* gc = GameControllerView::current()) gc->waveStatistics.foodSpawned.add(foodUnits);
}

void CollectibleFood::tick(double time, double dt)
{
    Collectible::tick(time, dt);
    fall(velocity, acceleration, dt);
    spinAngle += spinRate * static_cast<float>(dt);
    rotation = V3(0.0f, 0.0f, spinAngle);
    updateXform();
    // Bounces are decided in the server scope alone; the corrected position and velocity are then
    // sent, so the other copies follow.
    if (ServerScope scope; scope.runs()) {
        if (bounceOffEdges(velocity)) syncMotion();
    }
}

void CollectibleFood::netSerializeState(Packet& packet)
{
    Collectible::netSerializeState(packet);
    packet.doVarInt(foodKind);
    packet.doFloat16(velocity.x);
    packet.doFloat16(velocity.y);
    if (packet.isReading()) velocity.z = 0.0f;
}

void CollectibleFood::collect(CollisionCircle* circle)
{
    Collectible::collect(circle);
    // A food still hidden after the base collect gives no units, sound or count.
    if (bHidden) return;
    if (PlayerInfo* player = collectingPlayer(circle)) {
        player->setFoodCounter(player->foodCounter.get() + foodUnits);
        if (foodKind == 9) player->giveBonus(8, 0);
    }
    if (ClientScope scope; scope.runs()) {
        Sound* sound = nullptr;
        // Kinds 1 and 9 have a sound of their own; 6 to 8 pick from the large group, and 0 and 2
        // to 5 from the small one.
        if (foodKind == 1 || foodKind == 9) {
            sound = static_cast<Sound*>(findOptionalResource(u"eatHuge"));
        } else if (auto* group =
                       dynamic_cast<SoundGroup*>(findOptionalResource(foodKind > 5 ? u"eatLarges" : u"eatSmalls"))) {
            // An empty group has nothing to pick from, so the sound stays null.
            sound = group->sounds.getFirstChild() ? group->pick() : nullptr;
        }
        playPositionalSound(sound, position, 0.0f, 0.1f);
    }
    if (GameControllerView* gc = GameControllerView::current()) gc->waveStatistics.foodCollected.add(foodUnits);
}
