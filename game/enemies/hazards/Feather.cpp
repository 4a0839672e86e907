// The large feather: launch, drift, batting by harmless shots, the sync of the batted motion,
// removal once it has left the view, and the kill by a blast.
#include "game/enemies/hazards/Feather.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/media/effects/FlareFlash.h"
#include "engine/net/NetRole.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/level/CollisionCircle.h"
#include "game/projectiles/Bullet.h"
#include "game/projectiles/pickups/CollectibleCoin.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace feathercalls
{

// A received coin type the feather cannot release is damaged data.
void checkCoinType(Packet& packet, int32_t& coin)
{
    // Only reading is checked. The value falls back to 0, which local_onHitNoDamage takes as no
    // coin to release.
    if (packet.isReading() && (coin < 0 || coin > Feather::MAX_COIN_TYPE)) {
        packet.setReadError();
        coin = 0;
    }
}

// Everything a peer needs to start its copy, apart from the first rotation and the spin, which
// local_launch draws from the shared generator. Only x and y are sent, so a feather starts at z 0.
class RPCFeatherLaunch : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCFeatherLaunch(ZeqBase* feather = nullptr, const V3& at = V3(), float s = 0.0f, float a = 0.0f, float z = 0.0f,
                     int32_t c = 0)
        : RPC(true, true, false, feather), x(at.x), y(at.y), speed(s), angle(a), size(z), coin(c)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Feather>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(speed);
        packet.doFloat16(angle);
        packet.doFloat16(size);
        packet.doVarInt(coin);
        checkCoinType(packet, coin);
    }
    void execute() override { static_cast<Feather*>(target)->local_launch(V3(x, y, 0.0f), speed, angle, size, coin); }
    float x, y, speed, angle, size;
    int32_t coin;
};

// Brings the clients the motion after a hit. The first flag is false because the server has
// already worked these values out on its own copy.
class RPCFeatherSync : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCFeatherSync(ZeqBase* feather = nullptr, const V3& at = V3(), const V3& v = V3(), float r = 0.0f, float s = 0.0f)
        : RPC(false, true, false, feather), x(at.x), y(at.y), vx(v.x), vy(v.y), rotation(r), spin(s)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Feather>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(vx);
        packet.doFloat16(vy);
        packet.doFloat16(rotation);
        packet.doFloat16(spin);
    }
    void execute() override
    {
        static_cast<Feather*>(target)->local_sync(V3(x, y, 0.0f), V3(vx, vy, 0.0f), rotation, spin);
    }
    float x, y, vx, vy, rotation, spin;
};

// Handed out by callClass for harmless hits and for the kill; other calls stay with Enemy.
KZ5_DECLARE_OVERRIDE_CALL(RPCFeatherOnHitNoDamage, RPCEnemyOnHitNoDamage, Feather);
KZ5_DECLARE_OVERRIDE_CALL(RPCFeatherOnKilled, RPCEnemyOnKilled, Feather);

} // namespace feathercalls

using namespace feathercalls;

ZEQ_REGISTER_CLASS(Feather, Enemy);
ZEQ_REGISTER_CLASS(FeatherExtra, Feather);
ZEQ_REGISTER_CLASS(RPCFeatherLaunch, RPC);
ZEQ_REGISTER_CLASS(RPCFeatherSync, RPC);
ZEQ_REGISTER_CLASS(RPCFeatherOnHitNoDamage, RPC);
ZEQ_REGISTER_CLASS(RPCFeatherOnKilled, RPC);

namespace
{

constexpr int32_t HEALTH = 10;
// The launch spin lies within this either way (radians a second).
constexpr float LAUNCH_SPIN = creature::PI / 8.0f;
// The circles along the quill: offset in the feather's frame and radius (units).
struct CirclePlace {
    V3 offset;
    float radius;
};
// Three circles that overlap in a row: along x they reach from -35 - 30 = -65 to 65 + 25 = 90 in
// the feather's frame, with no gap between them.
const CirclePlace CIRCLES[] = {
    {V3(15.0f, 10.0f, 0.0f), 30.0f},
    {V3(-35.0f, 10.0f, 0.0f), 30.0f},
    {V3(65.0f, 5.0f, 0.0f), 25.0f},
};
// The flash of the kill: colour, size per unit of scale, fade rate (per second).
constexpr UColor FLASH_COLOUR = 0xFFCCCCCCu;
constexpr float FLASH_SIZE = 4.0f;
constexpr double FLASH_RATE = 3.0;

} // namespace

Feather::Feather()
{
    // All bits but the blast's are set, so the feather is immune to every other kind of damage.
    immuneMask = ~DAMAGE_BLAST;
    points = 999;
    setSkin(findOptionalSkin(u"featherLarge:0"));
}

// Runs after Feather's constructor, so its 1 point replaces the 999 set there.
FeatherExtra::FeatherExtra()
{
    bCountsInStatistics = false;
    points = 1;
}

void Feather::launch(const V3& at, float speed, float angle, float size, int32_t coin)
{
    RPCFeatherLaunch(this, at, speed, angle, size, coin).call();
}

// Sends the motion as it stands, so it must come after all the changes a hit makes.
void Feather::sync()
{
    RPCFeatherSync(this, position, velocity, rotation.z, spin).call();
}

ClassRecord* Feather::callClass(EnemyCall call) const
{
    if (call == EnemyCall::HIT_NO_DAMAGE) return RPCFeatherOnHitNoDamage::staticClass();
    if (call == EnemyCall::KILLED) return RPCFeatherOnKilled::staticClass();
    return Enemy::callClass(call);
}

void Feather::local_launch(const V3& at, float speed, float angle, float size, int32_t coin)
{
    Enemy::local_construct();
    setHealth(HEALTH, -1);
    // Speed and angle become a velocity: 50 at an angle of 0 gives (50, 0).
    velocity = V3(std::cos(angle) * speed, std::sin(angle) * speed, 0.0f);
    position = at;
    updateXform();
    // Every peer turns and spins its copy alike.
    rotation = V3(0.0f, 0.0f, creature::sharedRandomF(creature::TWO_PI));
    updateXform();
    scale = V3(size, size, scale.z);
    coinType = coin;
    // A draw from a range of pi / 4, less pi / 8, falls evenly on both sides of zero. The rotation
    // is drawn first and the spin second; the order must be the same on every peer, as both come
    // from the shared generator.
    spin = creature::sharedRandomF(2.0f * LAUNCH_SPIN) - LAUNCH_SPIN;
    NetRoleBase* role = NetRoleBase::current();
    for (const CirclePlace& place : CIRCLES) {
        auto* circle = new CollisionCircle;
        if (role) role->registerObject(circle, 0);
        circle->attachTo(this, place.offset, place.radius);
        circle->netCallPostReplicate();
        circle->netCallPostReplicateTree();
    }
    // The scale was set after the last update, so the transform is brought up to date once more.
    updateXform();
}

// Being past an edge is not enough: the feather must also not be moving back. With the right edge
// at 400, a feather at 450 counts as gone with a horizontal speed of 10 or 0, but not with -10.
// One edge is enough, and y grows towards the top.
bool Feather::leftTheView(const V3& at, const V3& v, const FloatRect& area)
{
    return (at.x > area.right && v.x >= 0.0f) || (at.x < area.left && v.x <= 0.0f) ||
           (at.y > area.top && v.y >= 0.0f) || (at.y < area.bottom && v.y <= 0.0f);
}

void Feather::tick(double time, double dt)
{
    const auto step = static_cast<float>(dt);
    position = V3(position.x + velocity.x * step, position.y + velocity.y * step, position.z);
    rotation = V3(0.0f, 0.0f, rotation.z + spin * step);
    updateXform();
    if (ServerScope scope; scope.runs()) {
        GameControllerView* gc = GameControllerView::current();
        // Only the server removes the feather. One that starts outside and drifts in is kept,
        // because its velocity points back to the view.
        if (gc && !isOnScreen() && leftTheView(position, velocity, gc->visibleArea)) bDead = true;
    }
    Enemy::tick(time, dt);
}

// A hit without the blast bit is passed on with an amount of 0 instead of being dropped here,
// since the feather is batted by harmless hits and needs them to reach local_onHitNoDamage.
int32_t Feather::takeDamage(GameObject* attacker, int32_t amount, int32_t kindMask, const V3& at,
                            CollisionCircle* hitCircle)
{
    const bool bBlast = (static_cast<uint32_t>(kindMask) & DAMAGE_BLAST) != 0;
    return Enemy::takeDamage(attacker, bBlast ? amount : 0, kindMask, at, hitCircle);
}

void Feather::local_onHitNoDamage(GameObject* attacker, const V3& at)
{
    if (ServerScope scope; scope.runs()) {
        auto* gc = dynamic_cast<GameController*>(GameControllerView::current());
        // The coin comes out at the first harmless hit that finds a pickup layer. Without a layer
        // coinType is kept, so a later hit can still release it.
        if (coinType != 0 && gc && gc->pickupLayer) {
            auto* coin = new CollectibleFloatingCoin;
            if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(coin, 0);
            // Spawned before the push below, so the coin drifts on with the velocity the feather
            // had before the hit.
            coin->spawn(coinType, position.x, position.y, velocity.x, velocity.y, position.z);
            coin->netCallPostReplicate();
            coin->netCallPostReplicateTree();
            gc->pickupLayer->netAddChild(coin);
            // Clearing the type keeps the next hit from releasing a second coin.
            coinType = 0;
        }
        V3 n(at.x - position.x, at.y - position.y, at.z - position.z);
        const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        // The direction from the feather's centre to the point hit, at length 1. A hit exactly on
        // the centre gives a zero vector, which changes neither the spin nor the velocity.
        n = len > 0.0f ? V3(n.x / len, n.y / len, n.z / len) : V3();
        const float a = attacker ? attacker->travelAngle : 0.0f;
        // The cross product of that direction and the shot's travel, so hits off the centre line
        // turn the feather most. A shot going right (angle 0) that hits the top, n = (0, 1),
        // changes the spin by -1; one that hits the left end, n = (-1, 0), changes it by 0.
        spin = std::clamp(spin + std::sin(a) * n.x - std::cos(a) * n.y, -MAX_SPIN, MAX_SPIN);
        // The share of the shot's travel along n, times PUSH. For the shot going right into the
        // left end k is -PUSH, and k * n.x gives +PUSH, so the feather is driven to the right.
        const float k = (std::cos(a) * n.x + std::sin(a) * n.y) * PUSH;
        velocity = V3(velocity.x + k * n.x, velocity.y + k * n.y, 0.0f);
        const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
        // Raises a slow feather to the least speed without changing its direction. One at rest has
        // no direction and is left as it is, which also avoids dividing by zero.
        if (speed > 0.0f && speed < MIN_SPEED)
            velocity = V3(velocity.x * MIN_SPEED / speed, velocity.y * MIN_SPEED / speed, 0.0f);
        // Clients do not work out the push themselves; this call gives them its result.
        sync();
    }
    if (ClientScope scope; scope.runs())
        playPositionalSound(creature::sound(u"featherImpact"), position, -0.25f, 0.25f);
}

// Replaces the client's motion outright, without blending, and tick drifts on from there. The
// transform is updated at once and does not wait for that tick.
void Feather::local_sync(const V3& at, const V3& newVelocity, float newRotation, float newSpin)
{
    position = V3(at.x, at.y, 0.0f);
    velocity = V3(newVelocity.x, newVelocity.y, 0.0f);
    rotation = V3(0.0f, 0.0f, newRotation);
    spin = newSpin;
    updateXform();
}

void Feather::local_onKilled(GameObject* killer)
{
    Enemy::local_onKilled(killer);
    if (ClientScope scope; scope.runs())
        addLocalEffect(FlareFlash::createBySize(position, FLASH_COLOUR, FLASH_SIZE * scale.x, FLASH_RATE));
}

void Feather::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    packet.doFloat16(velocity.x);
    packet.doFloat16(velocity.y);
    // Only x and y travel, so z is set to 0 on both sides to match.
    velocity.z = 0.0f;
    packet.doFloat16(spin);
    packet.doVarInt(coinType);
    // The same check as in the launch call, since a coin type can also arrive with the state.
    checkCoinType(packet, coinType);
}
