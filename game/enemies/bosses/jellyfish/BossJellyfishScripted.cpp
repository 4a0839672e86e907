// The fighting jellyfish boss: its calls, the four tentacles and the nine-state loop with its
// paths, volleys and the school of small jellyfish.
#include "game/enemies/bosses/jellyfish/BossJellyfishScripted.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/media/audio/SoundChannel.h"
#include "engine/net/NetRole.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/bosses/BossKit.h"
#include "game/enemies/bosses/jellyfish/BossJellyfishTentacle.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/formations/EnemyQueues.h"
#include "game/enemies/jellyfish/Jellyfish.h"
#include "game/enemies/navigation/NavCommand.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/session/GameController.h"

#include <cmath>

namespace bossjellyfishscriptedcalls
{

class RPCBossJellyfishScriptedConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCBossJellyfishScriptedConstruct(ZeqBase* b = nullptr) : RPC(true, true, false, b) {}
    void serialize(Packet& packet) override { serializeTarget<BossJellyfishScripted>(packet); }
    void execute() override { static_cast<BossJellyfishScripted*>(target)->local_construct(); }
};

// The state change is the one call this class replaces besides its construct call.
KZ5_DECLARE_OVERRIDE_CALL(RPCBossJellyfishScriptedOnStateChange, RPCGameObjectOnStateChange, BossJellyfishScripted);

} // namespace bossjellyfishscriptedcalls

using namespace bossjellyfishscriptedcalls;

ZEQ_REGISTER_CLASS(BossJellyfishScripted, BossJellyfish);
ZEQ_REGISTER_CLASS(RPCBossJellyfishScriptedConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCBossJellyfishScriptedOnStateChange, RPC);

namespace
{

using creature::PI;
using creature::TWO_PI;

// The visible area without a controller: an 800 x 600 screen at zoom 1.
constexpr float DEFAULT_WIDTH = 800.0f;
constexpr float DEFAULT_HEIGHT = 600.0f;

// The tentacles in the boss's frame (units) and the direction each rests in (radians).
struct TentaclePlace {
    V3 at;
    float baseAngle;
};
// The index is the tentacle's number, used by the shape tables below as well. From top to bottom
// the heights 50, 25, -25 and -50 belong to tentacles 0, 2, 3 and 1, which is the order of ROUND.
const TentaclePlace TENTACLE_PLACES[BossJellyfishScripted::TENTACLES] = {
    {V3(-60.0f, 50.0f, 0.0f), 7.0f * PI / 8.0f},
    {V3(-60.0f, -50.0f, 0.0f), 9.0f * PI / 8.0f},
    {V3(-70.0f, 25.0f, 0.0f), PI},
    {V3(-70.0f, -25.0f, 0.0f), PI},
};
// Shapes and volleys go round the tentacles in this order.
constexpr int32_t ROUND[BossJellyfishScripted::TENTACLES] = {0, 2, 3, 1};

// Seconds from each state to the next.
constexpr double RISE_TIME = 4.0;
// Matches SHAPE_RATE: at 0.5 a second a shape takes 2 s, so the tentacles are in place when the
// first volley fires. SPREAD_TIME follows the same rule, and a change to the rate needs both.
constexpr double LIFT_TIME = 2.0;
constexpr double VOLLEY_INTERVAL = 1.0;
constexpr double LEAVE_TIME = 5.0;
// Equal to 1 / SWEEP_RATE, the time of the boss's own sweep. The school's jellyfish need 10 s
// each, so they are still crossing when the boss returns.
constexpr double SCHOOL_TIME = 5.0;
constexpr double RETURN_TIME = 4.0;
constexpr double SPREAD_TIME = 2.0;
constexpr double BARRAGE_INTERVAL = 0.5;
constexpr double LAST_BARRAGE_TIME = 1.0;
constexpr double LEAVE_AGAIN_TIME = 4.0;

// Paths: progress per second and easing.
constexpr float RISE_RATE = 0.25f;
constexpr int32_t ARRIVE_EASING = 6;
constexpr int32_t LEAVE_EASING = 2;
constexpr float SWEEP_RATE = 0.2f;
constexpr float VERTICAL_TANGENT = 100.0f;
constexpr float RETURN_TANGENT = -100.0f;
constexpr float SWEEP_TANGENT = -600.0f;
// The sweep's first tangent turns up or down by up to this much.
constexpr float SWEEP_TURN = 600.0f;
constexpr int32_t LEAVE_RAMP = 6;
constexpr float LEAVE_RAMP_RATE = 1.0f;
// The hover: a figure of half-width 50 at pi/64 cycles a second, ramped in, for 3 s.
constexpr float HOVER_SIZE = 50.0f;
constexpr float HOVER_CYCLES = PI / 64.0f;
constexpr int32_t HOVER_RAMP = 1;
constexpr float HOVER_RAMP_RATE = 0.5f;
// The hover is queued behind a 4 s path, and the state after it also starts at 4 s, so the hover
// plays during the tentacles' shaping and beyond.
constexpr double HOVER_TIME = 3.0;

// Shapes: progress per second, and the lifted tentacles' roots (a band 100 wide each).
constexpr float SHAPE_RATE = 0.5f;
constexpr float LIFT_HEIGHT = 200.0f;
constexpr float LIFT_BAND = 100.0f;
constexpr float LOUD_PITCH = 2.0f;
constexpr double PITCH_SLIDE = 1.0;
// Bolts fly towards negative x.
constexpr float VOLLEY_ANGLE = PI;

// The school: one at once, then one every half second (or at once when none lives), each crossing
// in 10 s at a height within 0.45 Hv of the middle.
constexpr double SCHOOL_SEPARATION = 0.5;
constexpr float SCHOOL_RATE = 0.1f;
constexpr float SCHOOL_TANGENT = -400.0f;

struct Visible {
    float w;
    float h;
};

// The visible width and height of this moment.
Visible visibleArea()
{
    if (auto* gc = dynamic_cast<GameController*>(GameControllerView::current())) {
        const FloatRect r = gc->getVisibleArea();
        return {r.right - r.left, r.top - r.bottom};
    }
    return {DEFAULT_WIDTH, DEFAULT_HEIGHT};
}

// A path taking 1 / rate seconds on the owner's navigator; easing 0 leaves the path's own.
void queuePath(Enemy& owner, const V3& from, const V3& fromTangent, const V3& to, const V3& toTangent, float rate,
               int32_t easing, bool bLeaveRamp)
{
    auto* path = new NavBezier;
    boss::registerNew(path);
    // The true flag makes the speed a share of the path per second and not a distance: 0.25 takes
    // 4 s however long the path is.
    path->setSpeed(rate, true);
    if (easing != 0) path->setEasing(easing);
    path->addCurveVertex(from, fromTangent);
    path->addCurveVertex(to, toTangent);
    if (bLeaveRamp) path->setRamp(LEAVE_RAMP, LEAVE_RAMP_RATE);
    boss::queueCommand(owner, path);
}

} // namespace

BossJellyfishScripted::BossJellyfishScripted()
{
    // Both points are worked out once, from the area at construction; 800 x 600 gives a hold point
    // of (100, 0) and an entry point of (200, 120). Later paths read the area afresh but still use
    // these two, so a leaving path begins where the arriving one ended. They are not in the
    // network state.
    const Visible v = visibleArea();
    holdPoint = V3(v.w / 8.0f, 0.0f, 0.0f);
    entryPoint = V3(v.w / 4.0f, v.h / 5.0f, 0.0f);
}

void BossJellyfishScripted::construct()
{
    RPCBossJellyfishScriptedConstruct(this).call();
}

ClassRecord* BossJellyfishScripted::callClass(EnemyCall call) const
{
    if (call == EnemyCall::STATE_CHANGE) return RPCBossJellyfishScriptedOnStateChange::staticClass();
    return BossJellyfish::callClass(call);
}

// Returns null for a number out of range and for a reference that does not give a tentacle, so
// each caller tests the result.
BossJellyfishTentacle* BossJellyfishScripted::tentacle(int32_t i) const
{
    return i >= 0 && i < TENTACLES ? tentacles[i].as<BossJellyfishTentacle>() : nullptr;
}

void BossJellyfishScripted::local_construct()
{
    // Has to come first, since it creates the container fetched below.
    BossJellyfish::local_construct();
    setHealth(MAX_HEALTH, -1);
    ZeqBase* container = getTentacleContainer();
    for (int32_t i = 0; i < TENTACLES; ++i) {
        auto* t = new BossJellyfishTentacle;
        boss::registerNew(t);
        // The place and rest angle are set before the post-replicate calls and before the tentacle
        // joins the container.
        t->construct(TENTACLE_PLACES[i].at, TENTACLE_PLACES[i].baseAngle);
        t->netCallPostReplicate();
        t->netCallPostReplicateTree();
        if (container) container->netAddChild(t);
        tentacles[i].set(t);
    }
    // Asked for last, so that all four tentacles exist when the states begin to shape them.
    netGotoState(RISE, 0.0);
}

// Enters the present state once more after the delay, so that its case in local_onStateChange runs
// again. Passing through 0 makes the return to the same number a change of state.
void BossJellyfishScripted::repeatAfter(double delay)
{
    // Saved first, because the request for state 0 may overwrite state before the second request
    // reads it.
    const int32_t again = state;
    netGotoState(0, 0.0);
    netGotoState(again, delay);
}

void BossJellyfishScripted::path(const V3& from, const V3& fromTangent, const V3& to, const V3& toTangent, float rate,
                                 int32_t easing, bool bLeaveRamp)
{
    queuePath(*this, from, fromTangent, to, toTangent, rate, easing, bLeaveRamp);
}

// Queued behind the path that the caller has just added, so it starts where that path ends.
void BossJellyfishScripted::hover()
{
    auto* figure = new NavLissajous;
    boss::registerNew(figure);
    figure->setup(HOVER_SIZE, HOVER_CYCLES, 0.0f, 0.0f);
    figure->setRamp(HOVER_RAMP, HOVER_RAMP_RATE);
    figure->setDuration(HOVER_TIME);
    boss::queueCommand(*this, figure);
}

// Roots and angles are indexed by tentacle number, while ROUND sets only the order of the calls.
// The third value scales with the tentacle: an image 150 long gives 50.
void BossJellyfishScripted::shapeAll(const V3 (&roots)[TENTACLES], const float (&angles)[TENTACLES])
{
    for (int32_t i : ROUND)
        if (BossJellyfishTentacle* t = tentacle(i))
            t->setShape(roots[i], angles[i], t->imageLength() / 3.0f, SHAPE_RATE);
}

// Gives each tentacle the same kind of shape, taken from its own length and not from a table: an
// image 150 long gives (-150, 0) and 50, at angle PI, behind the boss.
void BossJellyfishScripted::restShape()
{
    for (int32_t i : ROUND)
        if (BossJellyfishTentacle* t = tentacle(i))
            t->setShape(V3(-t->imageLength(), 0.0f, 0.0f), PI, t->imageLength() / 3.0f, SHAPE_RATE);
}

// Only the server fires. A bolt starts at the tentacle's tip as it is now but flies towards
// negative x whichever way the tentacle points.
void BossJellyfishScripted::volley(int32_t spread)
{
    ServerScope scope;
    if (!scope.runs()) return;
    for (int32_t i : ROUND)
        if (BossJellyfishTentacle* t = tentacle(i)) t->zap(t->getTipPosition(), VOLLEY_ANGLE, spread);
}

void BossJellyfishScripted::enginePitch(float factor)
{
    // Without a channel there is no hum to change. Otherwise the pitch slides to the new factor
    // over 1 s.
    if (engineSound.pChannel) engineSound.pChannel->setFrequency(factor, PITCH_SLIDE);
}

void BossJellyfishScripted::releaseSchool()
{
    const Visible v = visibleArea();
    auto* queue = new EnemyQueueTimed;
    boss::registerNew(queue);
    queue->construct(1, true, 0.0, SCHOOL_SEPARATION, SCHOOL_SEPARATION);
    queue->netCallPostReplicate();
    queue->netCallPostReplicateTree();
    netAddChild(queue);
    for (int32_t i = 0; i < SCHOOL_SIZE; ++i) {
        auto* jelly = new JellyfishExtra;
        boss::registerNew(jelly);
        jelly->construct();
        jelly->netCallPostReplicate();
        jelly->netCallPostReplicateTree();
        queue->add(jelly);
        // The draw runs from 0 to 0.9 of the height and is shifted down by half of that: a height
        // of 600 gives -270 to 270. The start and end heights are drawn separately, so most
        // crossings slant.
        const float y1 = creature::sharedRandomF(0.9f * v.h) - 0.45f * v.h;
        const float y2 = creature::sharedRandomF(0.9f * v.h) - 0.45f * v.h;
        // For a width of 800 the jellyfish goes from x = 480 to -480, which is 80 past the side
        // edge at both ends.
        queuePath(*jelly, V3(0.6f * v.w, y1, 0.0f), V3(SCHOOL_TANGENT, 0.0f, 0.0f), V3(-0.6f * v.w, y2, 0.0f),
                  V3(SCHOOL_TANGENT, 0.0f, 0.0f), SCHOOL_RATE, 0, false);
        // Queued behind the path, so its turn comes only when the crossing is over and the
        // jellyfish is out of sight.
        auto* kill = new NavKill;
        boss::registerNew(kill);
        if (Navigator* nav = jelly->getNavigator()) nav->addCommand(kill);
    }
}

void BossJellyfishScripted::local_onStateChange()
{
    boss::logState(*this, state, age);
    const V3 up(0.0f, VERTICAL_TANGENT, 0.0f);
    switch (state) {
    case RISE: {
        const Visible v = visibleArea();
        // On 800 x 600 the boss climbs from (200, -600), well below the bottom edge at -300, to
        // (200, 120). The 4 s this takes equal RISE_TIME.
        path(V3(entryPoint.x, -v.h, 0.0f), up, entryPoint, up, RISE_RATE, ARRIVE_EASING, false);
        hover();
        netGotoState(LIFT, RISE_TIME);
        break;
    }
    case LIFT: {
        float x[TENTACLES] = {};
        // Four bands of roots, one a tentacle: [0] highest in x, then [2], [3] and [1].
        const float offsets[TENTACLES] = {LIFT_BAND, 0.0f, -LIFT_BAND, -2.0f * LIFT_BAND};
        // The offset goes with the place in ROUND, not with the tentacle number: tentacle 0 gets
        // an x from 100 to 200, 2 from 0 to 100, 3 from -100 to 0 and 1 from -200 to -100. The
        // bands meet without overlapping, so the random places keep their order.
        for (int32_t k = 0; k < TENTACLES; ++k)
            x[ROUND[k]] = creature::sharedRandomF(LIFT_BAND) + offsets[k];
        const V3 roots[TENTACLES] = {V3(x[0], LIFT_HEIGHT, 0.0f), V3(x[1], LIFT_HEIGHT, 0.0f),
                                     V3(x[2], LIFT_HEIGHT, 0.0f), V3(x[3], LIFT_HEIGHT, 0.0f)};
        const float angles[TENTACLES] = {PI / 2.0f, PI / 2.0f, PI / 2.0f, PI / 2.0f};
        shapeAll(roots, angles);
        enginePitch(LOUD_PITCH);
        // Reset here and not in VOLLEYS, because VOLLEYS is entered anew for each volley and would
        // never get past 1.
        volleyCount = 0;
        netGotoState(VOLLEYS, LIFT_TIME);
        break;
    }
    case VOLLEYS:
        // The count goes up before the test and the volley below fires on each entry, so the
        // number of volleys is exactly the limit. With a limit of 3, the entries counted 1 and 2
        // repeat and the third moves on.
        if (++volleyCount < VOLLEYS_LIFTED)
            repeatAfter(VOLLEY_INTERVAL);
        else
            netGotoState(LEAVE, VOLLEY_INTERVAL);
        volley(0);
        break;
    case LEAVE: {
        const Visible v = visibleArea();
        restShape();
        // Starts at the entry point, where RISE ended, and goes straight up; on a height of 600 it
        // ends at y = 900, far above the top edge at 300.
        path(entryPoint, up, V3(entryPoint.x, 1.5f * v.h, 0.0f), up, RISE_RATE, LEAVE_EASING, true);
        // Undoes the doubled pitch that LIFT set.
        enginePitch(1.0f);
        netGotoState(SCHOOL, LEAVE_TIME);
        break;
    }
    case SCHOOL: {
        releaseSchool();
        const Visible v = visibleArea();
        // Drawn from 0 to 1200 and shifted to -600 to 600, so the sweep may set out upwards or
        // downwards.
        const float r = creature::sharedRandomF(2.0f * SWEEP_TURN) - SWEEP_TURN;
        // A width of 800 gives a run from x = 600 to -880, off screen at both ends, while the
        // school crosses too.
        path(V3(0.75f * v.w, 0.0f, 0.0f), V3(SWEEP_TANGENT, r, 0.0f), V3(-1.1f * v.w, 0.0f, 0.0f),
             V3(SWEEP_TANGENT, 0.0f, 0.0f), SWEEP_RATE, 0, false);
        netGotoState(RETURN, SCHOOL_TIME);
        break;
    }
    case RETURN: {
        const Visible v = visibleArea();
        const V3 in(RETURN_TANGENT, 0.0f, 0.0f);
        // Comes back in from the right edge, from x = 600 to the hold point at 100 for a width of
        // 800, and stays at mid height.
        path(V3(0.75f * v.w, 0.0f, 0.0f), in, V3(holdPoint.x, 0.0f, 0.0f), in, RISE_RATE, ARRIVE_EASING, false);
        hover();
        netGotoState(SPREAD, RETURN_TIME);
        break;
    }
    case SPREAD: {
        // The upper two turn one way to point along +x, the lower two the other.
        const V3 roots[TENTACLES] = {V3(0.0f, 200.0f, 0.0f), V3(0.0f, -200.0f, 0.0f), V3(0.0f, 100.0f, 0.0f),
                                     V3(0.0f, -100.0f, 0.0f)};
        // 0 and TWO_PI are the same direction but different numbers. From the rest angle PI, one
        // is reached by turning down to 0 and the other by turning up to TWO_PI, so writing 0 for
        // all four would make the lower pair turn the same way as the upper.
        const float angles[TENTACLES] = {0.0f, TWO_PI, 0.0f, TWO_PI};
        shapeAll(roots, angles);
        enginePitch(LOUD_PITCH);
        volleyCount = 0;
        netGotoState(BARRAGE, SPREAD_TIME);
        break;
    }
    case BARRAGE:
        // Works as in VOLLEYS, with its own limit and half the interval; the last volley is
        // followed by a full second before the boss leaves.
        if (++volleyCount < VOLLEYS_SPREAD)
            repeatAfter(BARRAGE_INTERVAL);
        else
            netGotoState(LEAVE_AGAIN, LAST_BARRAGE_TIME);
        volley(1);
        break;
    case LEAVE_AGAIN: {
        const Visible v = visibleArea();
        restShape();
        // Begins at the hold point, where RETURN ended, so there is no jump.
        path(holdPoint, up, V3(holdPoint.x, 1.5f * v.h, 0.0f), up, RISE_RATE, LEAVE_EASING, true);
        enginePitch(1.0f);
        // Closes the loop; RISE sets out from below the screen again.
        netGotoState(RISE, LEAVE_AGAIN_TIME);
        break;
    }
    default:
        break;
    }
}

void BossJellyfishScripted::netSerializeState(Packet& packet)
{
    BossJellyfish::netSerializeState(packet);
    packet.doVarInt(state);
    packet.doVarInt(stateGoto);
    auto inState = static_cast<float>(timeInState);
    packet.doFloat16(inState);
    // A value that is not finite becomes 0, since a NaN or infinity in the clock would spoil later
    // comparisons and sums. The writer's own value is left unrounded.
    if (packet.isReading()) timeInState = std::isfinite(inState) ? inState : 0.0;
    // No count is sent: both sides go through the same fixed array, so its size is part of the
    // format.
    for (ObjectRef& ref : tentacles) {
        ZeqBase* t = ref.get();
        packet.doPointer2(t);
        if (packet.isReading()) ref.set(t);
    }
    // Sent so that a peer that takes over the state in the middle of a volley series goes on
    // counting from the same number.
    packet.doVarInt(volleyCount);
}
