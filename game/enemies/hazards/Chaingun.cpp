// The turret: its calls, construction, the aim-and-fire script, turning, the gauge, barrel, recoil
// and flash, hits and death.
#include "game/enemies/hazards/Chaingun.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"
#include "engine/net/NetRole.h"
#include "game/effects/SparkEffects.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/creatures/Egg5.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "game/projectiles/Bullet.h"
#include "game/session/GameController.h"
#include "game/session/MyRootObject.h"
#include "game/shell/ResourceLookup.h"

#include <algorithm>
#include <cmath>

namespace chainguncalls
{

class RPCChaingunConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCChaingunConstruct(ZeqBase* gun = nullptr, double initial = 0.0, double acquire = 0.0, double burst = 0.0,
                         int32_t count = 0, float h = 0.0f)
        : RPC(true, true, false, gun), initialDelay(static_cast<float>(initial)),
          acquireDelay(static_cast<float>(acquire)), burstDelay(static_cast<float>(burst)), burstCount(count),
          heading(h)
    {
    }
    // The same code writes and reads, so the order of these lines is the wire layout; adding or
    // moving a field changes it for every peer at once.
    void serialize(Packet& packet) override
    {
        serializeTarget<Chaingun>(packet);
        packet.doFloat16(initialDelay);
        packet.doFloat16(acquireDelay);
        packet.doFloat16(burstDelay);
        packet.doVarInt(burstCount);
        packet.doFloat16(heading);
    }
    void execute() override
    {
        static_cast<Chaingun*>(target)->local_construct(initialDelay, acquireDelay, burstDelay, burstCount, heading);
    }
    float initialDelay, acquireDelay, burstDelay;
    int32_t burstCount;
    float heading;
};

// One shot of a burst. Only x and y of the muzzle travel, and execute rebuilds the point with z at
// 0.
class RPCChaingunFireEgg : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCChaingunFireEgg(ZeqBase* gun = nullptr, const V3& at = V3(), float h = 0.0f)
        : RPC(true, true, false, gun), x(at.x), y(at.y), heading(h)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<Chaingun>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(heading);
    }
    void execute() override { static_cast<Chaingun*>(target)->local_fireEgg(V3(x, y, 0.0f), heading); }
    float x, y, heading;
};

// The turret's own versions of three enemy calls. callClass below hands them out, so a further
// override needs a declaration here, a registration and a case there.
KZ5_DECLARE_OVERRIDE_CALL(RPCChaingunOnStateChange, RPCGameObjectOnStateChange, Chaingun);
KZ5_DECLARE_OVERRIDE_CALL(RPCChaingunOnHit, RPCEnemyOnHit, Chaingun);
KZ5_DECLARE_OVERRIDE_CALL(RPCChaingunOnKilled, RPCEnemyOnKilled, Chaingun);

} // namespace chainguncalls

using namespace chainguncalls;

ZEQ_REGISTER_CLASS(Chaingun, Enemy);
ZEQ_REGISTER_CLASS(RPCChaingunConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCChaingunFireEgg, RPC);
ZEQ_REGISTER_CLASS(RPCChaingunOnStateChange, RPC);
ZEQ_REGISTER_CLASS(RPCChaingunOnHit, RPC);
ZEQ_REGISTER_CLASS(RPCChaingunOnKilled, RPC);

namespace
{

constexpr float CIRCLE_RADIUS = 30.0f;
// Health per planet, counted from ten planets before the first (10000 on the first planet).
constexpr int32_t HEALTH_PER_PLANET = 1000;
// Added to the planet number before multiplying: planet 0 gives (0 + 10) * 1000 = 10000, planet 5
// gives 15000.
constexpr int32_t HEALTH_PLANET_BASE = 10;
// Indexes into dropChance and dropCount, filled in the constructor.
constexpr int32_t DROP_POWERUP = 0;
constexpr int32_t DROP_GIFT = 1;
// Where the eggs leave and the flash shows, in the turret's frame (units).
const V3 MUZZLE(70.0f, 0.0f, 0.0f);
const V3 FLASH_AT(50.0f, 0.0f, 0.0f);
// Barrel turns a second, and how far a shot's recoil squeezes it.
constexpr float BARREL_RATE = 3.0f;
constexpr float RECOIL_SQUEEZE = 0.2f;
// The shortest aim: the next server tick fires (seconds).
constexpr double MIN_AIM_TIME = 0.001;
// The view's shake when the turret goes: amplitude and seconds.
constexpr float SHAKE_AMPLITUDE = 0.05f;
constexpr float SHAKE_TIME = 1.0f;

// Gives null for a missing skin, a skin that is not a Quad and a Quad without a texture alike, so
// the caller needs a single test.
Quad* quadSkin(const char16_t* name)
{
    auto* quad = dynamic_cast<Quad*>(findOptionalSkin(name));
    return quad && quad->texture ? quad : nullptr;
}

} // namespace

Chaingun::Chaingun() : barrelSkins(findOptionalTexture(u"chaingunAnim"))
{
    setSkin(findOptionalSkin(u"chaingunBase:0"));
    barrel.setSkin(creature::frameOf(barrelSkins, 0));
    // Without a usable source the gauge keeps no skin, and tick leaves out its cropping by testing
    // gaugeQuad.pSource.
    if (Quad* source = quadSkin(u"chaingunBase:1")) {
        gaugeQuad.setSource(source);
        gaugeQuad.setOriginAnchor(5);
        gauge.setSkin(&gaugeQuad);
    }
    muzzleFlash.setSkin(findOptionalSkin(u"chaingunBase:2"));
    // Stays fixed in the turret's frame; tick passes xform as the post matrix, which carries the
    // flash along with the turret.
    muzzleFlash.position = FLASH_AT;
    bMayCarryKey = true;
    coronaSize = 300.0f;
    points = 13000;
    maxDamagePerHit = 2500;
    dropChance[DROP_POWERUP] = 0.2f;
    dropCount[DROP_POWERUP] = 1;
    dropChance[DROP_GIFT] = 0.2f;
    dropCount[DROP_GIFT] = 1;
}

// ---- senders ----

void Chaingun::construct(double initialDelay, double acquireDelay, double burstDelay, int32_t burstCount,
                         float initialHeading)
{
    RPCChaingunConstruct(this, initialDelay, acquireDelay, burstDelay, burstCount, initialHeading).call();
}

// Called under the server scope in the FIRE state. The muzzle and angle go along in the call, so
// each peer drops the egg where the server's turret stood and not where its own copy happens to
// point.
void Chaingun::fireEgg(const V3& muzzle, float angle)
{
    RPCChaingunFireEgg(this, muzzle, angle).call();
}

ClassRecord* Chaingun::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::STATE_CHANGE:
        return RPCChaingunOnStateChange::staticClass();
    case EnemyCall::HIT:
        return RPCChaingunOnHit::staticClass();
    case EnemyCall::KILLED:
        return RPCChaingunOnKilled::staticClass();
    default:
        return Enemy::callClass(call);
    }
}

// ---- construction and the script ----

void Chaingun::local_construct(double initialDelay, double acquireDelay, double burstDelay, int32_t burstCount,
                               float initialHeading)
{
    Enemy::local_construct();
    acquireTargetDelay = acquireDelay;
    interBurstDelay = burstDelay;
    shotsPerBurst = burstCount;
    heading.setValue(initialHeading);
    // Kept beside the current health because gaugeCut measures the damage against it.
    fullHealth = (creature::planet() + HEALTH_PLANET_BASE) * HEALTH_PER_PLANET;
    setHealth(fullHealth, -1);
    auto* circle = new CollisionCircle;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(circle, 0);
    circle->attachTo(this, V3(), CIRCLE_RADIUS);
    circle->netCallPostReplicate();
    circle->netCallPostReplicateTree();
    // Starts the script: the first AIM comes after the initial delay, and from there each state
    // queues the next.
    netGotoState(AIM, initialDelay);
}

void Chaingun::netPostReplicate()
{
    Enemy::netPostReplicate();
    // Without a turning time the turret takes its aim at once (see the aim state).
    if (acquireTargetDelay > 0.0) heading.rate = static_cast<float>(1.0 / acquireTargetDelay);
}

// One step of the script. Each state does its work and then queues its successor with
// netGotoState. A burst of three runs AIM, FIRE, NEXT_SHOT, FIRE, NEXT_SHOT, FIRE and then AIM
// again.
void Chaingun::local_onStateChange()
{
    switch (state) {
    case AIM: {
        MyRootObject* root = MyRootObject::current();
        // The draw uses the shared generator, so it has to happen on every peer, once for each
        // aim, or the peers' later draws would differ. With no root there is no target, and the
        // turret goes on firing along its old heading.
        target.set(root ? root->findRandomPlayerInfo() : nullptr);
        // The turn is started afresh on the old goal first, because followTarget changes only
        // heading.to and leaves the progress of the turn alone.
        heading.moveTo(heading.to, 0.0f);
        followTarget();
        // netPostReplicate derives a rate only from a positive delay, so without one the value is
        // put on the goal by hand.
        if (acquireTargetDelay <= 0.0) {
            heading.progress = 1.0f;
            heading.value = heading.to;
        }
        // Even without a turning time the shot waits for the server's next tick: aiming and firing
        // at once would let a burst of one shot start the next aim at once, without end.
        netGotoState(FIRE, std::max(acquireTargetDelay, MIN_AIM_TIME));
        break;
    }
    case FIRE:
        // Counted outside both scopes, so every peer that runs the state takes the same branch
        // below.
        ++shotsInBurst;
        // Flash and recoil jump to 1 and then run back to 0 in tick; they are looks, so only
        // clients start them.
        if (ClientScope scope; scope.runs()) {
            flashValue.setValue(1.0f);
            flashValue.moveTo(0.0f, 0.0f);
            recoilValue.setValue(1.0f);
            recoilValue.moveTo(0.0f, 0.0f);
        }
        // Only the server sends the call; if each peer did, one shot would drop several eggs.
        if (ServerScope scope; scope.runs()) fireEgg(local2world(MUZZLE), heading.value);
        // The count is raised before this test, so a burst count of 0 or 1 still fires one shot
        // and then goes back to aiming.
        if (shotsInBurst < shotsPerBurst) {
            // The pause passes while the state is still FIRE; NEXT_SHOT is entered at its end and
            // leads straight on to the next shot.
            netGotoState(NEXT_SHOT, interBurstDelay);
        } else {
            // Cleared before the next aim so that the following burst counts from 0 again.
            shotsInBurst = 0;
            netGotoState(AIM, 0.0);
        }
        break;
    case NEXT_SHOT:
        netGotoState(FIRE, 0.0);
        break;
    default:
        break;
    }
}

void Chaingun::local_fireEgg(const V3& muzzle, float angle)
{
    Egg5::drop(muzzle, angle, EGG_SPEED, 1.0f, false);
    playPositionalSound(creature::sound(u"tubePop"), muzzle, 0.25f, 0.5f);
}

// ---- turning and looks ----

void Chaingun::followTarget()
{
    // The target's ship, none while that player is dead: the turret then holds its heading.
    auto* player = target.as<PlayerInfo>();
    auto* ship = player ? dynamic_cast<GameObject*>(player->ship.get()) : nullptr;
    Navigator* nav = getNavigator();
    if (!ship) return;
    // In tick the navigator has already moved when this runs, but position is copied from it only
    // afterwards, so position would aim from the step before.
    const V3 from = nav ? nav->position : position;
    float ang = std::atan2(ship->position.y - from.y, ship->position.x - from.x);
    // Brings the angle within half a turn of the present goal, so the turret takes the short way
    // round. With the goal at 3.0 and a new angle of -3.1, the difference of -6.1 adds a full turn
    // and gives about 3.18, a turn of 0.18. The goal may therefore grow beyond pi either way.
    while (ang - heading.to > creature::PI)
        ang -= creature::TWO_PI;
    while (ang - heading.to < -creature::PI)
        ang += creature::TWO_PI;
    // Only the goal moves here; heading.tick brings the value towards it.
    heading.to = ang;
}

// Both differences are negative, so the quotient is positive: with 7500 left of 10000 it is -2500
// / -10000 = 0.25. A full health of 0 counts as undamaged, which avoids the division by zero.
float Chaingun::gaugeCut() const
{
    if (fullHealth == 0) return 0.0f;
    return static_cast<float>(health.get() - fullHealth) / static_cast<float>(0 - fullHealth);
}

// The order matters: the navigator moves, the goal is taken from its new place, the heading turns,
// and only then are position, rotation and transform set. The parts drawn on the body take that
// transform, so they come after it.
void Chaingun::tick(double time, double dt)
{
    Navigator* nav = getNavigator();
    if (nav) nav->tick(time, dt);
    followTarget();
    heading.tick(time, dt);
    if (nav) position = nav->position;
    rotation = V3(0.0f, 0.0f, heading.value);
    updateXform();
    if (ClientScope scope; scope.runs()) {
        if (gaugeQuad.pSource) {
            // The cut is a share of the source's height: 0.25 of a quad 80 high crops 20.
            gaugeQuad.cropY(gaugeCut() * gaugeQuad.pSource->height, 0.0f);
            gauge.setPostMatrix(xform);
        }
        // The phase is the part of a turn done, kept below 1. At 3 turns a second a step of 0.1 s
        // adds 0.3.
        barrelPhase = std::fmod(barrelPhase + BARREL_RATE * static_cast<float>(dt), 1.0f);
        const int32_t n = creature::frameCount(barrelSkins);
        if (n > 0) {
            // With 8 frames a phase of 0.5 shows frame 4. The upper limit guards against a product
            // that rounds up to n, which would be one past the last frame.
            const int32_t frame = std::min(static_cast<int32_t>(static_cast<float>(n) * barrelPhase), n - 1);
            Skin* skin = creature::frameOf(barrelSkins, frame);
            if (skin && skin != barrel.pSkin) barrel.setSkin(skin);
        }
        const float r = recoilValue.value;
        // The barrel wobbles through two full waves as r falls from 1 to 0, and the wave shrinks
        // with r. At r = 1 the sine is 0 and g is 1; at r = 0.625 the sine is 1 and g is 1.125.
        // The length is scaled by 1 / g, so the barrel thins as it stretches and keeps its area.
        const float g = 1.0f + RECOIL_SQUEEZE * r * std::sin(2.0f * creature::TWO_PI * r);
        barrel.scale = V3(1.0f / g, g, 1.0f);
        barrel.setPostMatrix(xform);
        recoilValue.tick(time, dt);
        // The same test as in render: once the flash has run down to 0 it is neither updated nor
        // drawn until the next shot.
        if (flashValue.value > 0.0f) {
            const float f = std::clamp(flashValue.value, 0.0f, 1.0f);
            // The flash's strength goes into the top byte as alpha over plain white: 0.5 gives
            // 127, or 0x7F. The clamp keeps the product within one byte.
            muzzleFlash.color = (static_cast<uint32_t>(255.0f * f) << 24) | 0x00FFFFFFu;
            muzzleFlash.scale = V3(flashValue.value, flashValue.value, 1.0f);
            muzzleFlash.setPostMatrix(xform);
            flashValue.tick(time, dt);
        }
    }
    Enemy::tick(time, dt);
}

// The calls run from back to front: body, gauge, barrel, and the flash on top.
void Chaingun::render()
{
    Enemy::render();
    gauge.render();
    barrel.render();
    if (flashValue.value > 0.0f) muzzleFlash.render();
}

// ---- hits and death ----

void Chaingun::local_onHit(GameObject*, const V3& at, bool)
{
    // Only the sound belongs here; the gauge needs no call, since tick reads the health afresh.
    if (ClientScope scope; scope.runs())
        playPositionalSound(creature::pick(creature::soundGroup(u"impactIrons")), at, -0.4f, 0.0f);
}

void Chaingun::local_onKilled(GameObject* killer)
{
    Enemy::local_onKilled(killer);
    if (ClientScope scope; scope.runs()) {
        addLocalEffect(new SparkTrailEffect(findOptionalTexture(u"debrisPanel"), 3, position, creature::PI / 2.0f,
                                            1.5f * creature::PI, 100.0f, 300.0f, 0.35f, 0.75f, 0, 0, 0xFFFFFF00u,
                                            0xFFFFFF00u, 0x800000FFu, 0x000000FFu, 1.5, 0.25));
        Skin* streak = findOptionalSkin(u"sparkB:1");
        // The streaks are an extra, left out at detail level 0 or when their skin is not found.
        if (gameDetailLevel() >= 1 && streak)
            addLocalEffect(
                new SparkStreakEffect(streak, 10, position, 0.0f, creature::TWO_PI, 50.0f, 300.0f, 0.5f, 1.0f, 4.0));
        playPositionalSound(creature::sound(u"explosionMedium"), position, 0.0f, 0.0f);
        // The shake belongs to the full game controller; with another kind of view, or none, the
        // cast gives null and the shake is left out.
        if (auto* gc = dynamic_cast<GameController*>(GameControllerView::current()))
            gc->shakeCamera(SHAKE_AMPLITUDE, SHAKE_TIME);
    }
}

void Chaingun::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    packet.doVarInt(state);
    packet.doVarInt(stateGoto);
    // The time is held in a wider type than is sent, so it goes through a local copy. Only a
    // reader stores it back, and the writer keeps its exact value; the two delays below work the
    // same way.
    auto inState = static_cast<float>(timeInState);
    packet.doFloat16(inState);
    if (packet.isReading()) timeInState = inState;
    ZeqBase* aimed = target.get();
    packet.doPointer2(aimed);
    if (packet.isReading()) {
        // Only a player's record is aimed at; anything else is damaged data.
        if (aimed && !dynamic_cast<PlayerInfo*>(aimed)) {
            packet.setReadError();
            aimed = nullptr;
        }
        target.set(aimed);
    }
    heading.netSerializeState(packet);
    auto acquire = static_cast<float>(acquireTargetDelay), burst = static_cast<float>(interBurstDelay);
    packet.doFloat16(acquire);
    packet.doFloat16(burst);
    if (packet.isReading()) {
        acquireTargetDelay = acquire;
        interBurstDelay = burst;
    }
    packet.doVarInt(shotsPerBurst);
    packet.doVarInt(shotsInBurst);
    // Sent rather than worked out again from the planet, so that gaugeCut divides by the same
    // number on the peer that reads this.
    packet.doVarInt(fullHealth);
}
