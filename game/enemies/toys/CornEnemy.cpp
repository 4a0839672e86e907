// The drifting cob: its calls, construction, drift and heat, the pushes of shots and the pop.
#include "game/enemies/toys/CornEnemy.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/text/GameRandom.h"
#include "engine/media/images/Skin.h"
#include "engine/net/NetRole.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/toys/CornBurst.h"
#include "game/level/CollisionCircle.h"
#include "game/level/GameControllerView.h"
#include "game/player/PlayerInfo.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace corncalls
{

// Carries the cob's calls between peers and runs its motion, heat, pushes and pop. Each sender
// fills a call object whose execute lands in the matching local_ method. tick advances
// cornPosition, the true path, and rebuilds position from it by adding the shake, so bounces,
// pushes and messages all work on cornPosition. On the server, tick also turns full heat into
// overheat, whose damage goes through takeDamage; once that kills the cob, local_onKilled makes
// the popcorn and the burst. A shot ends in local_onHitNoDamage instead, which alters velocity and
// spin and sends the result with setMotion.
class RPCCornEnemyCall : public RPC
{
public:
    RPCCornEnemyCall(bool bOnServer, ZeqBase* cob) : RPC(bOnServer, true, false, cob) {}
    CornEnemy* cob() const { return static_cast<CornEnemy*>(target); }
};

class RPCCornEnemyConstruct : public RPCCornEnemyCall
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCornEnemyConstruct(ZeqBase* cob = nullptr, float px = 0.0f, float py = 0.0f, float s = 0.0f, float d = 0.0f,
                          float z = 0.0f, float h = 0.0f)
        : RPCCornEnemyCall(true, cob), x(px), y(py), speed(s), direction(d), scale(z), heatRate(h)
    {
    }
    void serialize(Packet& packet) override
    {
        // The same routine writes and reads, so the order of these lines is the message layout,
        // and the target has to come first for execute to have a cob to act on.
        serializeTarget<CornEnemy>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(speed);
        packet.doFloat16(direction);
        packet.doFloat16(scale);
        packet.doFloat16(heatRate);
    }
    void execute() override { cob()->local_construct(x, y, 0.0f, speed, direction, scale, heatRate); }
    float x;
    float y;
    float speed;
    float direction;
    float scale;
    float heatRate;
};

// The server tells the clients where the cob now goes; the server itself already moved it.
class RPCCornEnemySetMotion : public RPCCornEnemyCall
{
    ZEQ_DECLARE_CLASS();

public:
    // The fields start at zero: setMotion fills them before sending, and serialize fills them on a
    // peer that receives the call.
    explicit RPCCornEnemySetMotion(ZeqBase* cob = nullptr) : RPCCornEnemyCall(false, cob) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<CornEnemy>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(vx);
        packet.doFloat16(vy);
        packet.doFloat16(rotation);
        packet.doFloat16(spin);
    }
    void execute() override { cob()->local_setMotion(V3(x, y, 0.0f), V3(vx, vy, 0.0f), rotation, spin); }
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    float rotation = 0.0f;
    float spin = 0.0f;
};

class RPCCornEnemyOverheat : public RPCCornEnemyCall
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCCornEnemyOverheat(ZeqBase* cob = nullptr) : RPCCornEnemyCall(true, cob) {}
    void serialize(Packet& packet) override { serializeTarget<CornEnemy>(packet); }
    void execute() override { cob()->local_overheat(); }
};

// callClass hands out these two in place of the Enemy calls, so that a hit or a kill reaches the
// cob's own handlers.
KZ5_DECLARE_OVERRIDE_CALL(RPCCornEnemyOnHitNoDamage, RPCEnemyOnHitNoDamage, CornEnemy);
KZ5_DECLARE_OVERRIDE_CALL(RPCCornEnemyOnKilled, RPCEnemyOnKilled, CornEnemy);

} // namespace corncalls

using namespace corncalls;

ZEQ_REGISTER_CLASS(CornEnemy, Enemy);
ZEQ_REGISTER_CLASS(RPCCornEnemyConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCCornEnemyOnHitNoDamage, RPC);
ZEQ_REGISTER_CLASS(RPCCornEnemyOnKilled, RPC);
ZEQ_REGISTER_CLASS(RPCCornEnemySetMotion, RPC);
ZEQ_REGISTER_CLASS(RPCCornEnemyOverheat, RPC);

namespace
{

constexpr int32_t HEALTH = 1000;
constexpr int32_t POINTS = 10000;
// What the pop does to the cob, before the difficulty and the number of players divide it.
constexpr int32_t POP_DAMAGE = 2000;
// The hot band is the top fifth of the view, the cool band the bottom fifth.
constexpr float HOT_BAND = 0.8f;
constexpr float COOL_BAND = 0.2f;
// Shake cycles per second, and units of shake at full heat.
constexpr float SHAKE_RATE = 4.0f;
constexpr float SHAKE_AMPLITUDE = 2.0f;

} // namespace

CornEnemy::CornEnemy()
{
    // Sets every bit except 256, so the pop is the one damage kind this mask does not block.
    immuneMask = ~DAMAGE_POP;
    points = POINTS;
    setSkin(findOptionalSkin(u"corn:0"));
}

// ---- senders ----

void CornEnemy::construct(float x, float y, float depth, float speed, float direction, float scale, float newHeatRate)
{
    (void)depth; // not sent: every peer places the cob at depth 0
    RPCCornEnemyConstruct(this, x, y, speed, direction, scale, newHeatRate).call();
}

// Sends cornPosition and not position, since position holds the shake of the moment and would
// shift the clients' path by up to SHAKE_AMPLITUDE. The caller must already have changed the
// server's own fields.
void CornEnemy::setMotion()
{
    RPCCornEnemySetMotion call(this);
    call.x = cornPosition.x;
    call.y = cornPosition.y;
    call.vx = cornVelocity.x;
    call.vy = cornVelocity.y;
    call.rotation = rotation.z;
    call.spin = spin;
    call.call();
}

void CornEnemy::overheat()
{
    RPCCornEnemyOverheat(this).call();
}

ClassRecord* CornEnemy::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::HIT_NO_DAMAGE:
        return RPCCornEnemyOnHitNoDamage::staticClass();
    case EnemyCall::KILLED:
        return RPCCornEnemyOnKilled::staticClass();
    default:
        return Enemy::callClass(call);
    }
}

// ---- construction ----

void CornEnemy::local_construct(float x, float y, float depth, float speed, float direction, float scale,
                                float newHeatRate)
{
    Enemy::local_construct();
    setHealth(HEALTH, -1);
    travelAngle = direction;
    // The unit vector of the angle; times the speed it gives the velocity. Direction 0 at speed
    // 100 gives (100, 0).
    travelDirection = V3(std::cos(direction), std::sin(direction), 0.0f);
    cornVelocity = V3(travelDirection.x * speed, travelDirection.y * speed, 0.0f);
    cornPosition = V3(x, y, depth);
    position = cornPosition;
    // This draw and the one for spin come from the shared generator, so every peer must make both,
    // in this order, or the peers' cobs turn differently.
    rotation = V3(rotation.x, rotation.y, creature::sharedRandomF(creature::TWO_PI));
    updateXform();
    this->scale = V3(scale, scale, this->scale.z);
    heatRate = newHeatRate;
    // Taking off half the span centres the spin on 0, so the cob may start turning either way, by
    // at most an eighth of PI per second.
    spin = creature::sharedRandomF(creature::PI / 4.0f) - creature::PI / 8.0f;
    cornburst::attachCircles(*this);
}

// ---- drift and heat ----

void CornEnemy::tick(double time, double dt)
{
    const float step = static_cast<float>(dt);
    cornPosition = V3(cornPosition.x + cornVelocity.x * step, cornPosition.y + cornVelocity.y * step,
                      cornPosition.z + cornVelocity.z * step);
    rotation = V3(rotation.x, rotation.y, rotation.z + spin * step);

    GameControllerView* gc = GameControllerView::current();
    const FloatRect area = gc ? gc->visibleArea : FloatRect{};
    const float height = area.top - area.bottom;
    // With a view from -300 to 300 the height is 600, so the cob heats above 180 and cools below
    // -180; in between, heat stays as it is. At a heatRate of 0.25 a cold cob needs four seconds
    // in the hot band to pop.
    if (cornPosition.y > area.bottom + HOT_BAND * height) heat = std::min(heat + heatRate * step, 1.0f);
    if (cornPosition.y < area.bottom + COOL_BAND * height) heat = std::max(heat - heatRate * step, 0.0f);

    // The wrap at 1 does not show, because the shake below runs through whole numbers of waves,
    // three in x and two in y, per cycle.
    shakePhase = std::fmod(shakePhase + SHAKE_RATE * step, 1.0f);
    const float a = SHAKE_AMPLITUDE * heat;
    // The quarter cycle taken off makes both offsets 0 at phase 0, so a new cob starts on its
    // path. At heat 0.5 the shake reaches 1 unit to each side.
    position = V3(cornPosition.x + a * std::cos(3.0f * creature::TWO_PI * (shakePhase - 0.25f)),
                  cornPosition.y + a * std::sin(2.0f * creature::TWO_PI * (shakePhase - 0.25f)), cornPosition.z);
    updateXform();
    // Green and blue fade together while red stays full: heat 0 gives 0xFFFFFFFF, 0.5 gives
    // 0xFFFF7F7F and 1 gives 0xFFFF0000. Heat must stay within 0 to 1, or the value spills out of
    // its byte into the other channels.
    const auto cool = static_cast<uint32_t>(static_cast<int32_t>(255.0f - 255.0f * heat));
    color = 0xFFFF0000u | cool << 8 | cool;

    if (ServerScope scope; scope.runs()) {
        // Sends only on a tick in which a component was reversed; between bounces the clients move
        // the cob by themselves.
        if (bounceOffEdges()) setMotion();
        // Asked again on each server tick while heat stays at 1 and the cob lives, so a pop too
        // weak to kill is followed by another.
        if (heat >= 1.0f && !bDead) overheat();
    }
    Enemy::tick(time, dt);
}

bool CornEnemy::bounceOffEdges()
{
    GameControllerView* gc = GameControllerView::current();
    if (!gc) return false;
    const FloatRect& area = gc->visibleArea;
    bool bBounced = false;
    // The velocity test keeps a cob that is still outside after a bounce from being turned round
    // again. With the left edge at -400, a cob at -405 moving at -100 is turned to 100; at -403 on
    // the next tick it is left alone. It also lets a cob drift in from outside.
    if ((cornPosition.x < area.left && cornVelocity.x < 0.0f) ||
        (cornPosition.x > area.right && cornVelocity.x > 0.0f)) {
        cornVelocity.x = -cornVelocity.x;
        bBounced = true;
    }
    if ((cornPosition.y > area.top && cornVelocity.y > 0.0f) ||
        (cornPosition.y < area.bottom && cornVelocity.y < 0.0f)) {
        cornVelocity.y = -cornVelocity.y;
        bBounced = true;
    }
    return bBounced;
}

// Leaves position alone: the next tick rebuilds it from the new cornPosition and the shake.
void CornEnemy::local_setMotion(const V3& at, const V3& velocity, float newRotation, float newSpin)
{
    cornPosition = at;
    cornVelocity = velocity;
    rotation = V3(rotation.x, rotation.y, newRotation);
    updateXform();
    spin = newSpin;
}

// ---- hits and the pop ----

PlayerInfo* CornEnemy::getLastHitter() const
{
    // Null while nobody has hit the cob.
    return dynamic_cast<PlayerInfo*>(lastHitter.get());
}

void CornEnemy::local_overheat()
{
    // A player without a ship pops the cob for no one.
    PlayerInfo* hitter = getLastHitter();
    auto* ship = hitter ? dynamic_cast<GameObject*>(hitter->ship.get()) : nullptr;
    auto* first = dynamic_cast<CollisionCircle*>(circles.getFirstChild());
    // DAMAGE_POP is what gets past immuneMask; the ship, when there is one, stands as the
    // attacker.
    takeDamage(ship, POP_DAMAGE, static_cast<int32_t>(DAMAGE_POP), V3(), first);
}

void CornEnemy::local_onHitNoDamage(GameObject* attacker, const V3& at)
{
    // Runs before the server's part, on every peer that gets the call. A hit without a player
    // behind it leaves the earlier hitter in place.
    if (auto* owner = attacker ? dynamic_cast<PlayerInfo*>(attacker->playerOwner.get()) : nullptr)
        lastHitter.set(owner);
    if (ServerScope scope; scope.runs()) {
        // Points from the cob's centre out to the hit and is then made one unit long. A hit
        // exactly at the centre gives a zero vector, so it neither pushes nor turns the cob.
        V3 n(at.x - cornPosition.x, at.y - cornPosition.y, 0.0f);
        const float d = std::sqrt(n.x * n.x + n.y * n.y);
        n = d > 0.0f ? V3(n.x / d, n.y / d, 0.0f) : V3();
        const float h = attacker ? attacker->travelAngle : 0.0f;
        const float sx = std::cos(h);
        const float sy = std::sin(h);
        // The cross product of the hit's direction and the shot's heading: 0 for a shot straight
        // at the centre, up to 1 radian per second for a grazing one. A shot flying right that
        // hits the top, n = (0, 1), adds -1.
        spin = std::clamp(spin + sy * n.x - sx * n.y, -creature::PI, creature::PI);
        // Negative for a shot flying inwards, and n points outwards, so the product pushes the cob
        // along. A shot flying right onto the left side has n = (-1, 0), an impulse of -150 and
        // adds 150 to velocity x.
        const float impulse = PUSH * (sx * n.x + sy * n.y);
        cornVelocity = V3(cornVelocity.x + impulse * n.x, cornVelocity.y + impulse * n.y, cornVelocity.z);
        const float speed = std::sqrt(cornVelocity.x * cornVelocity.x + cornVelocity.y * cornVelocity.y +
                                      cornVelocity.z * cornVelocity.z);
        float wanted = speed;
        if (speed < MIN_SPEED) wanted = MIN_SPEED;
        if (speed > MAX_SPEED) wanted = MAX_SPEED;
        // Scales the whole vector, so the direction survives: a speed of 50 is multiplied by 1.5
        // to reach 75. A cob at rest has no direction to scale and would divide by zero, so it
        // stays at rest.
        if (speed > 0.0f && wanted != speed) {
            const float k = wanted / speed;
            cornVelocity = V3(cornVelocity.x * k, cornVelocity.y * k, cornVelocity.z * k);
        }
        setMotion();
    }
    if (ClientScope scope; scope.runs())
        playPositionalSound(creature::sound(u"featherImpact"), position, -0.25f, 0.25f);
}

void CornEnemy::local_onKilled(GameObject* killer)
{
    Enemy::local_onKilled(killer);
    cornburst::spawnPopcorn(*this);
    // Without a skin the ring gets radius 0.
    const float width = pSkin ? pSkin->width : 0.0f;
    cornburst::showBurst(cornPosition, position, scale.x, width * scale.x);
}

void CornEnemy::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    ZeqBase* hitter = lastHitter.get();
    packet.doPointer2(hitter);
    if (packet.isReading()) {
        // Only a player's record can have hit the cob.
        if (hitter && !dynamic_cast<PlayerInfo*>(hitter)) {
            // Marks the packet as bad and drops the reference, so that lastHitter never takes an
            // object of another class from the stream.
            packet.setReadError();
            hitter = nullptr;
        }
        lastHitter.set(hitter);
    }
    packet.doFloat16(cornPosition.x);
    packet.doFloat16(cornPosition.y);
    packet.doFloat16(cornVelocity.x);
    packet.doFloat16(cornVelocity.y);
    packet.doFloat16(spin);
    packet.doFloat16(heatRate);
    packet.doFloat16(heat);
    if (packet.isReading()) {
        cornPosition.z = 0.0f;
        cornVelocity.z = 0.0f;
        // The colour computed in tick relies on this range, so a value read from the stream is
        // forced into it.
        heat = std::clamp(heat, 0.0f, 1.0f);
    }
}
