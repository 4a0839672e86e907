// The elite infant boss: its calls, the script, the timed droppings, the ring and the ring of
// droppings.
#include "game/enemies/bosses/elite/NeedsArmed.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/media/images/Quad.h"
#include "engine/net/NetRole.h"
#include "game/effects/ExpandingRing.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/bosses/BossKit.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/projectiles/BulletDroppings.h"
#include "game/session/GameController.h"
#include "game/shell/ResourceLookup.h"

namespace infantcalls
{

// The call carries nothing but its target, so local_construct has to work out the start position,
// sound and first state from what the running peer already holds.
class RPCSpecialNeedsArmedConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCSpecialNeedsArmedConstruct(ZeqBase* b = nullptr) : RPC(true, true, false, b) {}
    void serialize(Packet& packet) override { serializeTarget<SpecialNeedsArmed>(packet); }
    void execute() override { static_cast<SpecialNeedsArmed*>(target)->local_construct(); }
};

class RPCSpecialNeedsArmedFire : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    // The default arguments allow an empty call to be built, whose fields serialize then fills
    // from a packet being read.
    RPCSpecialNeedsArmedFire(ZeqBase* b = nullptr, const V3& p = V3(), int32_t a = 0)
        : RPC(true, true, false, b), x(p.x), y(p.y), z(p.z), attack(a)
    {
    }
    // One function both writes and reads, so the order of these lines is the wire format: target,
    // x, y, z, attack. The coordinates go as 16-bit floats, so a receiver may fire from a slightly
    // rounded position.
    void serialize(Packet& packet) override
    {
        serializeTarget<SpecialNeedsArmed>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(z);
        packet.doVarInt(attack);
    }
    void execute() override { static_cast<SpecialNeedsArmed*>(target)->local_fire(V3(x, y, z), attack); }
    float x;
    float y;
    float z;
    int32_t attack;
};

KZ5_DECLARE_OVERRIDE_CALL(RPCSpecialNeedsArmedOnStateChange, RPCGameObjectOnStateChange, SpecialNeedsArmed);

} // namespace infantcalls

using namespace infantcalls;

ZEQ_REGISTER_CLASS(SpecialNeedsArmed, SpecialNeeds);
ZEQ_REGISTER_CLASS(SpecialNeedsArmedPaired, SpecialNeedsArmed);
ZEQ_REGISTER_CLASS_ID(RPCSpecialNeedsArmedConstruct, RPC, 0x08ab2230u);
ZEQ_REGISTER_CLASS(RPCSpecialNeedsArmedFire, RPC);
ZEQ_REGISTER_CLASS(RPCSpecialNeedsArmedOnStateChange, RPC);

namespace
{

using creature::TWO_PI;

// Equal to CRY_SHAKE_TIME, so the camera shake spans the whole wait before the sweeps.
constexpr double CRY_TO_SWEEPS = 4.0;
constexpr float CRY_SHAKE = 0.025f;
constexpr float CRY_SHAKE_TIME = 4.0f;
// How far beyond a side edge the sweeps turn, before the puppet's scale.
constexpr float BEYOND_EDGE = 170.0f;
constexpr float SWEEP_SPEED = 200.0f;
constexpr float SWEEP_TANGENT = 400.0f;
constexpr double SWEEP_PAUSE = 1.0;
constexpr int32_t EASING = 6;
constexpr double RING_TO_DROPPINGS = 1.0;
constexpr double DROPPINGS_TO_WANDER = 3.0;
// A walk: speed, absolute flag, the target rectangle (fractions of the half screen), tangent.
constexpr float WALK_SPEED = 100.0f;
// On an 800 x 600 screen the half sizes are 400 and 300, so the fractions give x from -320 to 320
// and y from 0 to 240: the walks keep to the upper half.
constexpr float WALK_LEFT = -0.8f;
constexpr float WALK_TOP = 0.8f;
constexpr float WALK_RIGHT = 0.8f;
constexpr float WALK_BOTTOM = 0.0f;
constexpr float WALK_TANGENT = 100.0f;
constexpr uint32_t RING_COLOUR = 0xFFFF8080u;
constexpr int RING_TILING = 3;
constexpr float RING_RADIUS = 500.0f;
constexpr double RING_INNER_START = 0.15;
constexpr double RING_RATE = 1.0;

// Gives null when there is no current view or it is another kind of controller, so callers test
// the result before use.
GameController* controllerNow()
{
    return dynamic_cast<GameController*>(GameControllerView::current());
}

// The y axis points up, so top is the larger number and a height is top - bottom. Without a
// controller the area is 800 x 600 centred on the origin.
FloatRect visibleArea()
{
    GameController* gc = controllerNow();
    return gc ? gc->getVisibleArea() : FloatRect{-400.0f, 300.0f, 400.0f, -300.0f};
}

} // namespace

SpecialNeedsArmed::SpecialNeedsArmed()
{
    initialHealth = HEALTH;
    points = POINTS;
}

SpecialNeedsArmedPaired::SpecialNeedsArmedPaired()
{
    // The base constructor has already stored 100000 and 75000 here; these lines run after it and
    // replace both.
    initialHealth = PAIRED_HEALTH;
    points = PAIRED_POINTS;
}

// On the fallback area a boss at (-400, 300) counts as on screen and one at (400, -300) does not.
bool SpecialNeedsArmed::dropsAt(const FloatRect& visible, const V3& at)
{
    return visible.left <= at.x && at.x < visible.right && visible.bottom < at.y && at.y <= visible.top;
}

void SpecialNeedsArmed::construct()
{
    RPCSpecialNeedsArmedConstruct(this).call();
}

void SpecialNeedsArmed::fire(const V3& at, int32_t attack)
{
    RPCSpecialNeedsArmedFire(this, at, attack).call();
}

// Only the state change has a call class of its own here; the other kinds go up to SpecialNeeds.
// The paired form inherits this choice.
ClassRecord* SpecialNeedsArmed::callClass(EnemyCall call) const
{
    if (call == EnemyCall::STATE_CHANGE) return RPCSpecialNeedsArmedOnStateChange::staticClass();
    return SpecialNeeds::callClass(call);
}

void SpecialNeedsArmed::local_construct()
{
    SpecialNeeds::local_construct();
    const FloatRect area = visibleArea();
    // It waits half a visible height above the top edge, crying.
    if (Navigator* nav = getNavigator()) nav->gotoPoint(V3(0.0f, area.top - area.bottom, 0.0f), 0.0f, nullptr);
    playPositionalSound(creature::sound(u"specialNeedsCry"), position, 0.0f, 0.0f);
    if (GameController* gc = controllerNow()) gc->local_shakeCamera(CRY_SHAKE, CRY_SHAKE_TIME);
    netGotoState(SWEEPS, CRY_TO_SWEEPS);
}

// The puppet's tick runs on each peer, but the droppings timer and the script below it run on the
// server alone. SWEEPS and DESCENT end when their queued paths run out, while RING and
// DROPPING_RING end by the delays set in local_onStateChange.
void SpecialNeedsArmed::tick(double time, double dt)
{
    SpecialNeeds::tick(time, dt);
    ServerScope scope;
    if (!scope.runs()) return;
    // The next time is counted from this tick and not from the moment it was due, so lateness is
    // never caught up: due at 10.00 and seen at 10.02, the next one is due at 10.27. The timer
    // starts at 0, so the first dropping is tried as soon as the sweeps begin.
    if ((state == SWEEPS || state == WANDER) && time > nextDroppingTime) {
        if (dropsAt(visibleArea(), position)) fire(position, ATTACK_DROPPING);
        // Off screen the timer still runs, so the first dropping back on screen falls soon.
        nextDroppingTime = time + DROPPING_INTERVAL;
    }
    if (!boss::navigatorIdle(*this)) return;
    if (state == SWEEPS)
        netGotoState(DESCENT, 0.0);
    else if (state == DESCENT)
        netGotoState(RING, 0.0);
    else if (state == WANDER)
        queueWalk();
}

// Called from tick each time the navigator runs dry in WANDER, which is what keeps the wandering
// going. It therefore runs on the server only, and the finished walk joins the navigator last.
void SpecialNeedsArmed::queueWalk()
{
    auto* walk = new NavCurveFollow;
    boss::registerNew(walk);
    walk->setup(WALK_SPEED, false, WALK_LEFT, WALK_TOP, WALK_RIGHT, WALK_BOTTOM, WALK_TANGENT);
    walk->netCallPostReplicate();
    walk->setEasing(EASING);
    walk->netCallPostReplicateTree();
    if (Navigator* nav = getNavigator()) nav->addCommand(walk);
}

void SpecialNeedsArmed::local_onStateChange()
{
    logState();
    const FloatRect area = visibleArea();
    const float wv = area.right - area.left;
    const float hv = area.top - area.bottom;
    const float beyond = BEYOND_EDGE * puppetScale;
    // Half the width plus the scaled margin: 800 wide at scale 1 gives 400 + 170 = 570.
    const float x0 = wv / 2.0f + beyond;
    switch (state) {
    case SWEEPS: {
        // Left to right, then right to left, each from the top edge's height down to an eighth
        // below the centre, with a pause beyond the edge after each.
        const float directions[2] = {1.0f, -1.0f};
        for (float d : directions) {
            auto* sweep = new NavBezier;
            boss::registerNew(sweep);
            sweep->setSpeed(SWEEP_SPEED, false);
            // With 800 x 600 and scale 1 the first sweep runs from (-570, 300) to (570, -75) and
            // the second from (570, 300) to (-570, -75). Multiplying the tangents by d keeps them
            // pointing along the travel both times.
            sweep->addCurveVertex(V3(-d * x0, hv / 2.0f, 0.0f), V3(d * SWEEP_TANGENT, 0.0f, 0.0f));
            sweep->addCurveVertex(V3(d * x0, -hv / 8.0f, 0.0f), V3(d * SWEEP_TANGENT, 0.0f, 0.0f));
            boss::queueCommand(*this, sweep);
            auto* pause = new NavWait;
            boss::registerNew(pause);
            pause->setup(SWEEP_PAUSE);
            // The second pause is the last command queued, so tick finds the navigator idle, and
            // starts DESCENT, only after it has run out.
            boss::queueCommand(*this, pause);
        }
        break;
    }
    case DESCENT: {
        auto* descent = new NavBezier;
        boss::registerNew(descent);
        descent->setSpeed(SWEEP_SPEED, false);
        descent->setEasing(EASING);
        // On the same screen the path starts at (0, 470), out of sight, and ends at (0, 75). The
        // end tangent points up, so the boss dips below the end point and rises into it.
        descent->addCurveVertex(V3(0.0f, hv / 2.0f + beyond, 0.0f), V3(SWEEP_TANGENT, -SWEEP_TANGENT, 0.0f));
        descent->addCurveVertex(V3(0.0f, hv / 8.0f, 0.0f), V3(0.0f, SWEEP_TANGENT, 0.0f));
        boss::queueCommand(*this, descent);
        break;
    }
    case RING:
        // Only the server sends the attack, and local_fire then carries it out. The scope lasts
        // just for this if statement, so the state change below is requested outside it.
        if (ServerScope scope; scope.runs()) fire(position, ATTACK_RING);
        netGotoState(DROPPING_RING, RING_TO_DROPPINGS);
        break;
    case DROPPING_RING:
        if (ServerScope scope; scope.runs()) fire(position, ATTACK_DROPPING_RING);
        netGotoState(WANDER, DROPPINGS_TO_WANDER);
        break;
    // WANDER arrives here and queues nothing; the next server tick finds the navigator idle and
    // starts the first walk.
    default:
        break;
    }
}

void SpecialNeedsArmed::local_fire(const V3& at, int32_t attack)
{
    switch (attack) {
    case ATTACK_DROPPING: {
        // The call holds no angle, so the direction is drawn here, anywhere in a full turn.
        const float a = creature::sharedRandomF(TWO_PI);
        auto* dropping = new BulletDroppings;
        boss::registerNew(dropping);
        dropping->launch(at, a, DROPPING_SPEED, DROPPING_SCALE);
        boss::fileShot(dropping);
        playPositionalSound(creature::sound(u"droppingsSound"), at, 0.0f, 0.25f);
        break;
    }
    case ATTACK_RING:
        // The warning ring is only a picture, so it is made for clients alone and left out when
        // the skin, the controller or its layer is absent.
        if (ClientScope scope; scope.runs()) {
            GameController* gc = controllerNow();
            if (auto* ring = dynamic_cast<Quad*>(findOptionalSkin(u"ringD:0")); ring && gc && gc->lowEffectLayer) {
                auto* effect = new ExpandingRing(ring, RING_TILING, at, RING_COLOUR, RING_RADIUS * puppetScale,
                                                 RING_INNER_START, RING_RATE);
                effect->bInward = true;
                effect->bEased = true;
                gc->lowEffectLayer->addChild(effect);
            }
        }
        break;
    case ATTACK_DROPPING_RING:
        for (int32_t i = 0; i < RING_DROPPINGS; ++i) {
            auto* dropping = new BulletDroppings;
            boss::registerNew(dropping);
            // The step is a sixteenth of a turn, 22.5 degrees: dropping 0 flies along angle 0 and
            // dropping 4 at 90 degrees. Stopping at 15 avoids a second shot at the full turn, and
            // with no random draw the pattern is the same on each peer.
            dropping->launch(at, TWO_PI * static_cast<float>(i) / RING_DROPPINGS, DROPPING_SPEED, DROPPING_SCALE);
            boss::fileShot(dropping);
        }
        playPositionalSound(creature::sound(u"droppingsSound"), at, 0.5f, 0.5f);
        break;
    default:
        break;
    }
}

// The fields must keep this order after the puppet's own. nextDroppingTime is not among them,
// because only the server's tick uses it.
void SpecialNeedsArmed::netSerializeState(Packet& packet)
{
    SpecialNeeds::netSerializeState(packet);
    packet.doVarInt(state);
    packet.doVarInt(stateGoto);
    auto inState = static_cast<float>(timeInState);
    packet.doFloat16(inState);
    // Copied back only when reading; otherwise writing a packet would round the sender's own clock
    // to 16 bits.
    if (packet.isReading()) timeInState = inState;
    packet.doVarInt(spareCount);
}
