// The corn firework: its calls, flight and trail, the warning ring and the burst.
#include "game/enemies/toys/CornFirework.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/media/effects/BurstEffects.h"
#include "engine/net/NetRole.h"
#include "game/effects/WarningStrip.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/enemies/toys/CornBurst.h"
#include "game/level/GameControllerView.h"
#include "game/shell/ResourceLookup.h"

namespace fireworkcalls
{

// Flies a corn cob along its Navigator's path and bursts it into popcorn. The server's tick asks
// for the armed state after ARM_DELAY, and the change makes local_onStateChange put up the warning
// ring on rendering peers. Once armed and out of path, or when killed, the firework sends the
// burst call, and local_burst makes the popcorn and marks the cob dead on the server. The ring
// stands at burstPoint, while the burst happens wherever the cob is.
class RPCCornFireworkConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCornFireworkConstruct(ZeqBase* f = nullptr, float s = 0.0f, float bx = 0.0f, float by = 0.0f, float r = 0.0f)
        : RPC(true, true, false, f), scale(s), burstX(bx), burstY(by), dangerRadius(r)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CornFirework>(packet);
        packet.doFloat16(scale);
        packet.doFloat16(burstX);
        packet.doFloat16(burstY);
        packet.doFloat16(dangerRadius);
    }
    void execute() override
    {
        // The depth is not in the message, so 0 is passed for it here.
        static_cast<CornFirework*>(target)->local_construct(scale, burstX, burstY, 0.0f, dangerRadius);
    }
    float scale;
    float burstX;
    float burstY;
    float dangerRadius;
};

class RPCCornFireworkBurst : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    // Needs no more than the target: position, scale and dangerRadius are already on the peer that
    // runs it.
    explicit RPCCornFireworkBurst(ZeqBase* f = nullptr) : RPC(true, true, false, f) {}
    void serialize(Packet& packet) override { serializeTarget<CornFirework>(packet); }
    void execute() override { static_cast<CornFirework*>(target)->local_burst(); }
};

KZ5_DECLARE_OVERRIDE_CALL(RPCCornFireworkOnKilled, RPCEnemyOnKilled, CornFirework);
KZ5_DECLARE_OVERRIDE_CALL(RPCCornFireworkOnStateChange, RPCGameObjectOnStateChange, CornFirework);

} // namespace fireworkcalls

using namespace fireworkcalls;

ZEQ_REGISTER_CLASS(CornFirework, Enemy);
ZEQ_REGISTER_CLASS(RPCCornFireworkConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCCornFireworkOnKilled, RPC);
ZEQ_REGISTER_CLASS(RPCCornFireworkBurst, RPC);
ZEQ_REGISTER_CLASS(RPCCornFireworkOnStateChange, RPC);

namespace
{

constexpr int32_t HEALTH = 3000;
constexpr int32_t POINTS = 6000;
// The glints leave from this point of the cob, 5 to 20 units away in any direction, and fade at
// this rate (per second).
const V3 TRAIL_POINT(20.0f, 5.0f, 0.0f);
// Passed to the glint effect as its least and greatest distance, so the minimum has to stay below
// the maximum.
constexpr float GLINT_MIN_DISTANCE = 5.0f;
constexpr float GLINT_MAX_DISTANCE = 20.0f;
constexpr float GLINT_RATE = 2.0f;
// The burst's ring runs out to this many times the warning ring's radius.
constexpr float RING_PER_DANGER_RADIUS = 4.0f;

} // namespace

// Leaves immuneMask as Enemy sets it, unlike CornEnemy, whose mask blocks shots.
CornFirework::CornFirework()
{
    points = POINTS;
    setSkin(findOptionalSkin(u"corn:0"));
}

// ---- senders ----

void CornFirework::construct(float scale, float burstX, float burstY, float depth, float newDangerRadius)
{
    (void)depth; // not sent: the ring stands at depth 0 on every peer
    RPCCornFireworkConstruct(this, scale, burstX, burstY, newDangerRadius).call();
}

void CornFirework::burst()
{
    RPCCornFireworkBurst(this).call();
}

// State changes are overridden here as well, because the warning ring hangs on
// local_onStateChange.
ClassRecord* CornFirework::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::KILLED:
        return RPCCornFireworkOnKilled::staticClass();
    case EnemyCall::STATE_CHANGE:
        return RPCCornFireworkOnStateChange::staticClass();
    default:
        return Enemy::callClass(call);
    }
}

// ---- construction and flight ----

void CornFirework::local_construct(float scale, float burstX, float burstY, float depth, float newDangerRadius)
{
    // No position is set here; it comes from the Navigator in tick. The burst point only places
    // the warning ring.
    Enemy::local_construct();
    this->scale = V3(scale, scale, this->scale.z);
    burstPoint = V3(burstX, burstY, depth);
    dangerRadius = newDangerRadius;
    setHealth(HEALTH, -1);
    cornburst::attachCircles(*this);
}

void CornFirework::tick(double time, double dt)
{
    // The Navigator moves first and its result is copied afterwards, so the cob shows this frame's
    // place and not the last one's. Without a Navigator the cob stays where it is.
    if (Navigator* nav = getNavigator()) {
        nav->tick(time, dt);
        position = nav->position;
        rotation = V3(rotation.x, rotation.y, nav->heading);
    }
    // Must follow the move and come before the trail, which turns a point of the cob into a world
    // position.
    updateXform();
    if (ServerScope scope; scope.runs()) {
        // The stateGoto test keeps the server from asking again on every tick while the change is
        // already pending.
        if (state == STATE_LAUNCHED && stateGoto != STATE_ARMED) netGotoState(STATE_ARMED, ARM_DELAY);
        // The path's end only counts once the ring is up.
        Navigator* nav = getNavigator();
        // A Navigator without children has no path left, and a missing one counts the same. If the
        // path runs out before the ring is up, the cob waits for the armed state. local_burst sets
        // bDead on the server, which stops further bursts from here.
        if (state == STATE_ARMED && !bDead && (!nav || !nav->getFirstChild())) burst();
    }
    if (ClientScope scope; scope.runs()) {
        trailTimer += dt;
        GameControllerView* gc = GameControllerView::current();
        // Each glint restarts the count: a long frame still makes one.
        if (trailTimer >= trailInterval) {
            trailTimer = 0.0;
            // The timer has already been reset, so a missing layer or picture just skips this
            // glint.
            if (gc && gc->playerFlashLayer && findOptionalResource(u"glint"))
                gc->playerFlashLayer->addChild(new GlintBurstEffect(1, local2world(TRAIL_POINT), GLINT_MAX_DISTANCE,
                                                                    0.0f, creature::TWO_PI, 0xFFFFFFFFu, GLINT_RATE,
                                                                    GLINT_MIN_DISTANCE));
        }
    }
    Enemy::tick(time, dt);
}

void CornFirework::local_onStateChange()
{
    // Called for other state changes too; arming is the one that shows anything.
    if (state != STATE_ARMED) return;
    if (ClientScope scope; scope.runs()) {
        GameControllerView* gc = GameControllerView::current();
        if (gc && gc->lowEffectLayer)
            gc->lowEffectLayer->addChild(new DangerZoneStrip(burstPoint.x, burstPoint.y, 0.0f, dangerRadius));
    }
}

// ---- the burst ----

void CornFirework::local_burst()
{
    // Made on every peer, outside any scope, because the popcorn draw from the shared generator
    // and the peers must stay in step.
    cornburst::spawnPopcorn(*this);
    // Only the server decides that the cob is dead; the other peers just show the burst.
    if (ServerScope scope; scope.runs()) bDead = true;
    // Flash and ring share one centre here. A dangerRadius of 50 gives a ring of 200.
    cornburst::showBurst(position, position, scale.x, RING_PER_DANGER_RADIUS * dangerRadius);
}

void CornFirework::local_onKilled(GameObject* killer)
{
    Enemy::local_onKilled(killer);
    // Being shot down goes through the same call as reaching the path's end, so the popcorn is
    // made in local_burst and must not be made here as well.
    burst();
}

void CornFirework::netSerializeState(Packet& packet)
{
    Enemy::netSerializeState(packet);
    packet.doVarInt(state);
    packet.doVarInt(stateGoto);
    // timeInState is a double, so a float copy travels in its place. It is copied back only when
    // reading, which leaves the sender's own value at full precision.
    float inState = static_cast<float>(timeInState);
    packet.doFloat16(inState);
    packet.doFloat16(dangerRadius);
    packet.doFloat16(burstPoint.x);
    packet.doFloat16(burstPoint.y);
    if (packet.isReading()) {
        timeInState = inState;
        burstPoint.z = 0.0f;
    }
}
