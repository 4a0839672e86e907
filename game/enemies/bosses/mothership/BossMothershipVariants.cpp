// The space-ship boss's three fights: their calls and values, the timed attacks, the scripts, the
// stage hooks of B and C and the wreck a dead one leaves.
#include "game/enemies/bosses/mothership/BossMothershipVariants.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/text/GameRandom.h"
#include "engine/net/NetRole.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/bosses/BossKit.h"
#include "game/enemies/bosses/mothership/BossMothershipWreck.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/enemies/navigation/NavCurveCommands.h"
#include "game/enemies/navigation/NavHoldCommands.h"
#include "game/enemies/navigation/NavMoveCommands.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/player/weapons/Satellite.h"
#include "game/session/GameController.h"

#include <cmath>

namespace mothershipvariantcalls
{

// Carries nothing but the boss itself, so a variant's local_construct must set its side, heading
// and health from its own constants on every peer. The cast in execute relies on each derived call
// being made only for its own boss class.
template <class Boss> class RPCVariantConstruct : public RPC
{
public:
    explicit RPCVariantConstruct(ZeqBase* b) : RPC(true, true, false, b) {}
    void serialize(Packet& packet) override { serializeTarget<Boss>(packet); }
    void execute() override { static_cast<Boss*>(target)->local_construct(); }
};

class RPCBossMothershipAConstruct : public RPCVariantConstruct<BossMothershipA>
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCBossMothershipAConstruct(ZeqBase* b = nullptr) : RPCVariantConstruct(b) {}
};

class RPCBossMothershipBConstruct : public RPCVariantConstruct<BossMothershipB>
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCBossMothershipBConstruct(ZeqBase* b = nullptr) : RPCVariantConstruct(b) {}
};

class RPCBossMothershipCConstruct : public RPCVariantConstruct<BossMothershipC>
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCBossMothershipCConstruct(ZeqBase* b = nullptr) : RPCVariantConstruct(b) {}
};

// Every variant has its own class for the killed and the state-change call, handed out by its
// callClass below. A new variant needs both of these, their registrations and the two cases in
// callClass.
KZ5_DECLARE_OVERRIDE_CALL(RPCBossMothershipAOnKilled, RPCEnemyOnKilled, BossMothershipA);
KZ5_DECLARE_OVERRIDE_CALL(RPCBossMothershipAOnStateChange, RPCGameObjectOnStateChange, BossMothershipA);
KZ5_DECLARE_OVERRIDE_CALL(RPCBossMothershipBOnKilled, RPCEnemyOnKilled, BossMothershipB);
KZ5_DECLARE_OVERRIDE_CALL(RPCBossMothershipBOnStateChange, RPCGameObjectOnStateChange, BossMothershipB);
KZ5_DECLARE_OVERRIDE_CALL(RPCBossMothershipCOnKilled, RPCEnemyOnKilled, BossMothershipC);
KZ5_DECLARE_OVERRIDE_CALL(RPCBossMothershipCOnStateChange, RPCGameObjectOnStateChange, BossMothershipC);

} // namespace mothershipvariantcalls

using namespace mothershipvariantcalls;

ZEQ_REGISTER_CLASS(BossMothershipA, BossMothership);
ZEQ_REGISTER_CLASS(BossMothershipB, BossMothership);
ZEQ_REGISTER_CLASS(BossMothershipC, BossMothership);
ZEQ_REGISTER_CLASS_ID(RPCBossMothershipAConstruct, RPC, 0xeaab8909);
ZEQ_REGISTER_CLASS_ID(RPCBossMothershipBConstruct, RPC, 0x70083e4a);
ZEQ_REGISTER_CLASS_ID(RPCBossMothershipCConstruct, RPC, 0xf564f38b);
ZEQ_REGISTER_CLASS(RPCBossMothershipAOnKilled, RPC);
ZEQ_REGISTER_CLASS(RPCBossMothershipAOnStateChange, RPC);
ZEQ_REGISTER_CLASS(RPCBossMothershipBOnKilled, RPC);
ZEQ_REGISTER_CLASS(RPCBossMothershipBOnStateChange, RPC);
ZEQ_REGISTER_CLASS(RPCBossMothershipCOnKilled, RPC);
ZEQ_REGISTER_CLASS(RPCBossMothershipCOnStateChange, RPC);

namespace
{

// Beyond the edge: where a fight starts and a retreat ends, in units outside the visible area.
constexpr float START_OUTSIDE = 550.0f;
// Every move of the scripts takes this long, and the sweep runs this far outside the edge.
constexpr double MOVE_TIME = 4.0;
constexpr float RAMP_RATE = 0.25f;
constexpr float SWEEP_OUTSIDE = 256.0f;
// A share of the half width or height: the sweep covers the middle 80% of its edge.
constexpr float SWEEP_ALONG = 0.8f;
constexpr float CAMERA_RATE = 0.25f;
// Length of the side tables below. It must match the array size that faceSignsFrom accepts.
constexpr int32_t FACE_STAGES = 5;

// The sides of B and C by damage stage.
constexpr int32_t B_SIDE_X[FACE_STAGES] = {-1, -1, 1, 1, 1};
constexpr int32_t B_SIDE_Y[FACE_STAGES] = {0, 0, 0, 0, 0};
// Read by column, C stands at the top, left, bottom, right and top again, so every stage change
// brings a different edge.
constexpr int32_t C_SIDE_X[FACE_STAGES] = {0, -1, 0, 1, 0};
constexpr int32_t C_SIDE_Y[FACE_STAGES] = {1, 0, -1, 0, 1};

// The repetitions of A's taper pairs and of every variant's creature volleys.
constexpr int32_t TAPER_VOLLEYS = 4;
constexpr int32_t CREATURE_VOLLEYS = 8;
constexpr double REPEAT_DELAY = 0.25;
// The circles: size, cycles per second, fade.
constexpr float A_CIRCLE_SIZE = 3.0f;
constexpr float A_CIRCLE_FADE = 4.0f;
constexpr float BC_CIRCLE_SIZE = 9.0f;
constexpr float BC_CIRCLE_FADE = 1.0f;
// B's second side comes with its third damage stage.
constexpr int32_t B_MOVING_STAGE = 2;
constexpr int32_t STAGE_POWERUPS = 3;
constexpr int32_t STAGE_GIFTS = 3;

// Without a net role the object is returned unregistered, so callers can use the result either
// way.
template <class T> T* registered(T* object)
{
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(object, 0);
    return object;
}

template <class T> T* postReplicated(T* object)
{
    object->netCallPostReplicate();
    object->netCallPostReplicateTree();
    return object;
}

// A boss without a navigator counts as having an empty queue, so its script moves on instead of
// waiting for a flight that cannot end.
bool queueEmpty(const Enemy& boss)
{
    Navigator* nav = boss.getNavigator();
    return !nav || nav->getFirstChild() == nullptr;
}

} // namespace

// ---- What the variants share ----

void BossMothershipVariant::startFight(int32_t fullHealth)
{
    // The maximum is raised before the health is set to it.
    maxHealth = fullHealth;
    setHealth(fullHealth, -1);
    // The side signs must be set before this call, as they pick the starting point. With a half
    // height of 500 and side (0, 1) the boss starts at (0, 1050); the axis whose sign is 0 stays
    // at the middle.
    if (Navigator* nav = getNavigator())
        nav->gotoPoint(V3((halfWidth() + START_OUTSIDE) * static_cast<float>(sideX),
                          (halfHeight() + START_OUTSIDE) * static_cast<float>(sideY), 0.0f),
                       0.0f, nullptr);
    netGotoState(1, 0.0);
}

// Only the server drives the script from here. The sweep and the retreat have no fixed length, so
// their states end when the navigator's queue runs empty, while the other states set their own
// delay as they are entered.
void BossMothershipVariant::tick(double time, double dt)
{
    BossMothership::tick(time, dt);
    ServerScope scope;
    if (!scope.runs() || bDead) return;
    // State 0 is the pause that repeatAfter uses, so a moving state of 0 means none and must not
    // match it.
    if (state == movingState && movingState != 0) {
        if (time > nextAttackTime) {
            fire(position, timedKind);
            // The interval counts from this tick, not from the time that was due. The value is not
            // reset between sweeps, so a later sweep opens with an attack on its first tick.
            nextAttackTime = time + timedInterval;
        }
        // Moving on relies on the next script case being numbered one higher: 7 to 8 for A, 5 to 6
        // for B and C.
        if (queueEmpty(*this)) netGotoState(movingState + 1, 0.0);
    }
    if (state == retreatState && queueEmpty(*this)) netGotoState(retreatState + 1, 0.0);
}

// The order of the fields is the wire format, and the same code reads and writes it. A change here
// must suit both directions.
void BossMothershipVariant::netSerializeState(Packet& packet)
{
    BossMothership::netSerializeState(packet);
    packet.doVarInt(state);
    packet.doVarInt(stateGoto);
    float t = static_cast<float>(timeInState);
    packet.doFloat16(t);
    // Stored only when reading, so that sending the state does not round the sender's own clock to
    // 16 bits.
    if (packet.isReading()) timeInState = t;
}

// Every peer runs the base's part, but only the server builds the wreck. The wreck takes over the
// boss's heading and position, and the side signs at the time of death decide where it drifts.
void BossMothershipVariant::local_onKilled(GameObject* killer)
{
    BossMothership::local_onKilled(killer);
    ServerScope scope;
    if (!scope.runs()) return;
    auto* wreck = registered(new BossMothershipWreck);
    wreck->construct(headingOffset, bFinalWreck);
    postReplicated(wreck);
    if (GameController* gc = gameController()) gc->queueObject(wreck);
    Navigator* nav = wreck->getNavigator();
    if (!nav) return;
    nav->setOrientation(Navigator::ORIENT_NONE);
    nav->gotoPoint(position, 0.0f, nullptr);
    // The final wreck gets no drift and no kill command, so it is left where the boss died.
    if (bFinalWreck) return;
    // Off beyond the dying boss's edge, and gone there.
    auto* drift = registered(new NavGoto);
    drift->setup(BossMothershipWreck::DRIFT_SPEED, false,
                 V3((halfWidth() + START_OUTSIDE) * static_cast<float>(sideX),
                    (halfHeight() + START_OUTSIDE) * static_cast<float>(sideY), 0.0f));
    postReplicated(drift);
    nav->addCommand(drift);
    // Queued behind the drift, so the wreck is removed only once it has reached the point outside
    // the edge.
    auto* kill = postReplicated(registered(new NavKill));
    nav->addCommand(kill);
}

// False for state 0, the pause between repeats, so a script does nothing there. The entry is
// logged in both cases.
bool BossMothershipVariant::enteredState()
{
    boss::logState(*this, state, age);
    return state != 0;
}

// Scripts run on every peer, while fire sends a call whose body every peer runs. Without the
// server check each peer would send its own copy of the attack.
void BossMothershipVariant::fireKind(int32_t kind)
{
    if (ServerScope scope; scope.runs()) fire(position, kind);
}

// Passing through state 0 makes the return to the same number a real change, so the script's case
// runs again. The number is saved first because the move to 0 can overwrite it.
void BossMothershipVariant::repeatAfter(double delay)
{
    const int32_t again = state;
    netGotoState(0, 0.0);
    netGotoState(again, delay);
}

// Queues a flight to the middle of the current edge, shifted outwards by extra units; a negative
// value ends inside the view. With a half width of 800, side (-1, 0) and extra 100 the target is
// (-900, 0).
void BossMothershipVariant::flyTo(float extra, int32_t ramp)
{
    ServerScope scope;
    Navigator* nav = getNavigator();
    if (!scope.runs() || !nav) return;
    auto* point = registered(new NavFixedPoint);
    point->setup(
        V3((halfWidth() + extra) * static_cast<float>(sideX), (halfHeight() + extra) * static_cast<float>(sideY), 0.0f),
        0.0f);
    point->setRamp(ramp, RAMP_RATE);
    point->setDuration(MOVE_TIME);
    nav->addCommand(postReplicated(point));
}

// Queues two commands, and the tick leaves the moving state only when both are done. Both follow
// the side signs, so the same code serves all four edges.
void BossMothershipVariant::sweep()
{
    ServerScope scope;
    Navigator* nav = getNavigator();
    if (!scope.runs() || !nav) return;
    const float hw = halfWidth(), hh = halfHeight();
    const float x = static_cast<float>(sideX), y = static_cast<float>(sideY);
    // Along the edge, just outside it, from one end to the other; then back to its middle.
    auto* along = registered(new NavCurveFollow);
    // Each sign picks the edge on one axis and the direction of travel on the other. With half
    // sizes 800 by 450, side (0, 1) runs from (640, 706) to (-640, 706), and side (-1, 0) from
    // (-1056, -360) to (-1056, 360).
    along->setup(sweepSpeed, false, (hw + SWEEP_OUTSIDE) * x + SWEEP_ALONG * hw * y,
                 (hh + SWEEP_OUTSIDE) * y + SWEEP_ALONG * hh * x, (hw + SWEEP_OUTSIDE) * x - SWEEP_ALONG * hw * y,
                 (hh + SWEEP_OUTSIDE) * y - SWEEP_ALONG * hh * x, sweepSpeed);
    nav->addCommand(postReplicated(along));
    auto* back = registered(new NavArc);
    back->setup(sweepSpeed, false, sweepSpeed);
    postReplicated(back);
    // Opposite to the firing line, so the boss arrives at the middle of its edge while moving away
    // from the play area. For heading 0 the final tangent is (0, 1).
    const float h = headingOffset + HALF_PI;
    back->addCurveVertex(V3(), V3(0.0f, 1.0f, 0.0f));
    back->addCurveVertex(V3((hw + SWEEP_OUTSIDE) * x, (hh + SWEEP_OUTSIDE) * y, 0.0f),
                         V3(std::cos(h), std::sin(h), 0.0f));
    nav->addCommand(back);
}

void BossMothershipVariant::circle(float size, float fade)
{
    ServerScope scope;
    Navigator* nav = getNavigator();
    if (!scope.runs() || !nav) return;
    auto* figure = registered(new NavLissajous);
    figure->setup(size, 2.0f * creature::PI, fade, 0.0f);
    nav->addCommand(postReplicated(figure));
}

// Hands out the rewards of a damage stage and, with bMove, starts the change of sides. The side
// signs stay as they are here: the retreat must still leave over the old edge, and only state 10
// reads the new one.
void BossMothershipVariant::stageHook(bool bMove)
{
    if (GameController* gc = gameController()) {
        for (int32_t i = 0; i < STAGE_POWERUPS; ++i)
            gc->spawnPowerup(nullptr, false);
        for (int32_t i = 0; i < STAGE_GIFTS; ++i)
            gc->spawnGift(pickRandomWeaponType(false), false);
        // The satellite is created by the server alone and reaches the others through the layer it
        // is added to, so it is registered before it is spawned and added.
        if (ServerScope scope; scope.runs() && gc->satelliteLayer) {
            const auto type = static_cast<int32_t>(gameRandom.next() % Satellite::TYPE_COUNT);
            if (Satellite* satellite = Satellite::createByType(type)) {
                registered(satellite);
                satellite->spawn(position.x, position.y);
                gc->satelliteLayer->netAddChild(postReplicated(satellite));
            }
        }
    }
    if (bMove) netGotoState(retreatState, 0.0);
    BossMothership::onDamageStageChanged();
}

// Runs once the boss is out of view. The signs must be updated first, since the new starting point
// and the camera heading both come from them. The server moves the boss, but each peer turns its
// own camera.
void BossMothershipVariant::reenterFromNewSide()
{
    updateFaceSigns();
    if (ServerScope scope; scope.runs()) {
        if (Navigator* nav = getNavigator())
            nav->gotoPoint(V3((halfWidth() + START_OUTSIDE) * static_cast<float>(sideX),
                              (halfHeight() + START_OUTSIDE) * static_cast<float>(sideY), 0.0f),
                           0.0f, nullptr);
    }
    if (GameController* gc = gameController()) gc->setCameraHeading(headingOffset + HALF_PI, CAMERA_RATE);
}

void BossMothershipVariant::faceSignsFrom(const int32_t (&x)[5], const int32_t (&y)[5], const char* function,
                                          const char* source)
{
    if (FACE_STAGES < classprop_numDamageStages)
        zeqAssertFailed("numStages>=classprop_numDamageStages", function, source, __LINE__);
    // Keeps the index inside the tables whatever the stage: -1 reads entry 0 and 7 reads entry 4.
    const int32_t stage = damageStage < 0 ? 0 : (damageStage >= FACE_STAGES ? FACE_STAGES - 1 : damageStage);
    sideX = x[stage];
    sideY = y[stage];
    headingOffset = headingForSide(sideX, sideY);
}

// Shared by B and C. States 1 to 4 are the entrance, and 5 to 8 then repeat until a stage change
// jumps to 9, which leads through 10 back to 1. The tick, not this switch, makes the steps from 5
// to 6 and from 9 to 10.
void BossMothershipVariant::runSideScript(int32_t creatureKind, bool bBarrageAfterCannon)
{
    switch (state) {
    case 1:
        enter();
        netGotoState(2, 4.0);
        break;
    case 2:
        fireKind(FIRE_CHARGE);
        netGotoState(3, 2.0);
        break;
    case 3:
        fireKind(FIRE_CANNON);
        // In the last damage stage the loop of sweeps is skipped, and the fight goes over to
        // states 12 and 13, which the caller must handle itself.
        if (bBarrageAfterCannon && damageStage == classprop_numDamageStages - 1)
            netGotoState(12, 5.0);
        else
            netGotoState(4, 5.0);
        break;
    case 4:
        leave();
        fireKind(FIRE_FEATHERS);
        netGotoState(5, 5.0);
        break;
    case 5:
        // The timed attack comes from the tick while the sweep lasts.
        volleyCounter = 0;
        // The queue must be filled on entry, as the tick would take an empty one for a finished
        // sweep.
        sweep();
        break;
    case 6:
        // State 7 counts its volleys from here, so the counter has to start at 0 on every round.
        volleyCounter = 0;
        netGotoState(7, 1.0);
        break;
    case 7:
        ++volleyCounter;
        // One figure is queued for the whole series, not one per volley. The eight volleys leave
        // 0.25 seconds apart, 32 creatures in all.
        if (volleyCounter == 1) circle(BC_CIRCLE_SIZE, BC_CIRCLE_FADE);
        fireKind(creatureKind);
        if (volleyCounter < CREATURE_VOLLEYS)
            repeatAfter(REPEAT_DELAY);
        else
            netGotoState(8, 5.0);
        break;
    case 8:
        fireKind(FIRE_FEATHERS);
        // Back to 5 and not to 4, as the boss has already left its firing position.
        netGotoState(5, 5.0);
        break;
    case 9:
        // Entered from the stage hook; the tick moves on once the retreat has ended.
        retreat();
        break;
    case 10:
        reenterFromNewSide();
        netGotoState(1, 2.0);
        break;
    default:
        break;
    }
}

// ---- A: the first boss ----

BossMothershipA::BossMothershipA()
{
    points = POINTS;
    classprop_numDamageStages = 1;
    timedKind = FIRE_EGG_PAIR;
    timedInterval = 0.25;
    // Must name the script case that calls sweep, since the tick compares the state with it.
    movingState = 7;
    sweepSpeed = 200.0f;
}

void BossMothershipA::construct()
{
    RPCBossMothershipAConstruct(this).call();
}

ClassRecord* BossMothershipA::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::KILLED:
        return RPCBossMothershipAOnKilled::staticClass();
    case EnemyCall::STATE_CHANGE:
        return RPCBossMothershipAOnStateChange::staticClass();
    default:
        return BossMothership::callClass(call);
    }
}

// The side and heading come before startFight, which places the boss by them. Heading 0 at the top
// edge gives a firing angle of -pi/2, straight down.
void BossMothershipA::local_construct()
{
    BossMothership::local_construct();
    sideX = 0;
    sideY = 1;
    headingOffset = 0.0f;
    startFight(HEALTH);
}

// A's own script: states 1 to 6 run once, then 7 to 10 repeat until the boss dies. The tick makes
// the step from 7 to 8 when the sweep is over.
void BossMothershipA::local_onStateChange()
{
    if (!enteredState()) return;
    switch (state) {
    case 1:
        enter();
        netGotoState(2, 4.0);
        break;
    case 2:
        fireKind(FIRE_CHARGE);
        netGotoState(3, 2.0);
        break;
    case 3:
        fireKind(FIRE_CANNON);
        netGotoState(4, 5.0);
        break;
    case 4:
        volleyCounter = 0;
        // Zero offsets make all the warnings and tapers run parallel to the firing line.
        for (float& aim : aimOffsets)
            aim = 0.0f;
        fireKind(FIRE_STAGGERED_WARNINGS);
        // Matches the one second each warning lasts. Pair 3 is shown 0.75 seconds late and fires
        // at the fourth volley, 0.75 seconds into state 5, so every pair fires as its own warning
        // ends.
        netGotoState(5, 1.0);
        break;
    case 5:
        // Counted before the shot, because the taper attack uses the counter less one: volleys 1
        // to 4 fire tube pairs 0 to 3.
        ++volleyCounter;
        fireKind(FIRE_TAPER_PAIR);
        if (volleyCounter < TAPER_VOLLEYS)
            repeatAfter(REPEAT_DELAY);
        else
            netGotoState(6, 1.0);
        break;
    case 6:
        leave();
        fireKind(FIRE_FEATHERS);
        netGotoState(7, 5.0);
        break;
    case 7:
        // Egg pairs come from the tick while the sweep lasts.
        volleyCounter = 0;
        sweep();
        break;
    case 8:
        // The egg pairs of the sweep have counted this up, so it must be cleared before state 9
        // counts its volleys by it.
        volleyCounter = 0;
        netGotoState(9, 1.0);
        break;
    case 9:
        ++volleyCounter;
        // Unlike B and C, A queues a new, smaller figure with every volley.
        circle(A_CIRCLE_SIZE, A_CIRCLE_FADE);
        fireKind(FIRE_SMALL_CREATURES);
        if (volleyCounter < CREATURE_VOLLEYS)
            repeatAfter(REPEAT_DELAY);
        else
            netGotoState(10, 3.0);
        break;
    case 10:
        fireKind(FIRE_FEATHERS);
        netGotoState(7, 5.0);
        break;
    default:
        break;
    }
}

// ---- B: the second fight, changing sides once ----

BossMothershipB::BossMothershipB()
{
    points = POINTS;
    classprop_numDamageStages = STAGES;
    timedKind = FIRE_BOLT_FAN;
    timedInterval = 1.5;
    movingState = 5;
    retreatState = 9;
    sweepSpeed = 40.0f;
}

// Only sends the call; the set-up itself is in local_construct, which every peer runs.
void BossMothershipB::construct()
{
    RPCBossMothershipBConstruct(this).call();
}

ClassRecord* BossMothershipB::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::KILLED:
        return RPCBossMothershipBOnKilled::staticClass();
    case EnemyCall::STATE_CHANGE:
        return RPCBossMothershipBOnStateChange::staticClass();
    default:
        return BossMothership::callClass(call);
    }
}

void BossMothershipB::updateFaceSigns()
{
    faceSignsFrom(B_SIDE_X, B_SIDE_Y, "void BossMothershipB::updateFaceSigns()", "src\\BossMothershipB");
}

// The damage stage picks the side, so the signs are read from the table before startFight uses
// them.
void BossMothershipB::local_construct()
{
    BossMothership::local_construct();
    updateFaceSigns();
    startFight(HEALTH);
}

void BossMothershipB::onDamageStageChanged()
{
    // Every stage change brings rewards, but only the one to stage 2 moves the boss, from the left
    // edge to the right. At the others the script carries on where it was.
    stageHook(damageStage == B_MOVING_STAGE);
}

void BossMothershipB::local_onStateChange()
{
    if (!enteredState()) return;
    runSideScript(FIRE_SMALL_CREATURES, false);
}

// ---- C: the last fight, a new edge at every stage ----

BossMothershipC::BossMothershipC()
{
    points = POINTS;
    classprop_numDamageStages = STAGES;
    timedKind = FIRE_ENERGY_BALL;
    timedInterval = 3.0;
    movingState = 5;
    retreatState = 9;
    sweepSpeed = 200.0f;
    // Read when the boss dies: its wreck stays in place instead of drifting off.
    bFinalWreck = true;
}

void BossMothershipC::construct()
{
    RPCBossMothershipCConstruct(this).call();
}

ClassRecord* BossMothershipC::callClass(EnemyCall call) const
{
    switch (call) {
    case EnemyCall::KILLED:
        return RPCBossMothershipCOnKilled::staticClass();
    case EnemyCall::STATE_CHANGE:
        return RPCBossMothershipCOnStateChange::staticClass();
    default:
        return BossMothership::callClass(call);
    }
}

void BossMothershipC::updateFaceSigns()
{
    faceSignsFrom(C_SIDE_X, C_SIDE_Y, "void BossMothershipC::updateFaceSigns()", "src\\BossMothershipC");
}

void BossMothershipC::local_construct()
{
    BossMothership::local_construct();
    updateFaceSigns();
    startFight(HEALTH);
}

void BossMothershipC::onDamageStageChanged()
{
    // Every new stage has a new edge in C's table, so the boss retreats each time.
    stageHook(true);
}

// Adds the last stage's barrage to the shared script. States 12 and 13 alternate every three
// seconds and never return to the sweeps.
void BossMothershipC::local_onStateChange()
{
    if (!enteredState()) return;
    if (state == 12) {
        volleyCounter = 0;
        // Drawn in this order on every peer: the warnings and the tapers point alike everywhere.
        for (float& aim : aimOffsets)
            aim = (creature::sharedRandomF(2.0f) - 1.0f) * AIM_SPREAD;
        fireKind(FIRE_WARNINGS);
        // As long as the warnings last, so the tapers follow when the beams end.
        netGotoState(13, 2.0);
        return;
    }
    if (state == 13) {
        // The offsets are not drawn again here, so each taper runs along the line its warning
        // showed.
        fireKind(FIRE_TAPER_BARRAGE);
        netGotoState(12, 1.0);
        return;
    }
    if (state == 11) return;
    runSideScript(FIRE_ARMOURED_CREATURES, true);
}
