// Launching crab arms: their calls, the claw they grow, the attack script and the two kinds' poses.
#include "game/enemies/bosses/crab/CrabTentacle5Launch.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/net/NetRole.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/bosses/crab/CrabSegment5Launch.h"
#include "game/enemies/creatures/CreatureKit.h"
#include "game/session/MyRootObject.h"

#include <algorithm>
#include <cmath>

namespace crablaunchercalls
{

class RPCCrabTentacle5LaunchConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCrabTentacle5LaunchConstruct(ZeqBase* arm = nullptr, const V3& at = V3(), float a = 0.0f, int32_t n = 0)
        : RPC(true, true, false, arm), x(at.x), y(at.y), angle(a), segments(n)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CrabTentacle5Launch>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(angle);
        packet.doVarInt(segments);
    }
    void execute() override
    {
        static_cast<CrabTentacle5Launch*>(target)->local_construct(V3(x, y, 0.0f), angle, segments);
    }
    float x, y, angle;
    int32_t segments;
};

class RPCCrabTentacle5LaunchAttack : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCCrabTentacle5LaunchAttack(ZeqBase* arm = nullptr, float r = 0.0f, float d = 0.0f, int32_t n = 0, int32_t c = 0)
        : RPC(true, true, false, arm), rate(r), delay(d), attacks(n), cargo(c)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<CrabTentacle5Launch>(packet);
        // The wire order is rate, delay, attacks, cargo, which differs from the parameter order of
        // attack().
        packet.doFloat16(rate);
        packet.doFloat16(delay);
        packet.doVarInt(attacks);
        packet.doVarInt(cargo);
    }
    void execute() override { static_cast<CrabTentacle5Launch*>(target)->local_attack(rate, delay, attacks, cargo); }
    float rate, delay;
    int32_t attacks, cargo;
};

KZ5_DECLARE_OVERRIDE_CALL(RPCCrabTentacle5LaunchOnStateChange, RPCGameObjectOnStateChange, CrabTentacle5Launch);

} // namespace crablaunchercalls

using namespace crablaunchercalls;

ZEQ_REGISTER_CLASS(CrabTentacle5Launch, CrabTentacle5);
ZEQ_REGISTER_CLASS(CrabTentacle5LaunchA, CrabTentacle5Launch);
ZEQ_REGISTER_CLASS(CrabTentacle5LaunchB, CrabTentacle5Launch);
ZEQ_REGISTER_CLASS(RPCCrabTentacle5LaunchConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCCrabTentacle5LaunchAttack, RPC);
ZEQ_REGISTER_CLASS(RPCCrabTentacle5LaunchOnStateChange, RPC);

namespace
{

constexpr float PI = creature::PI;
// The claw hangs in a frame scaled by the arm's last segment: 0.75 after two, else 0.5625.
constexpr float CLAW_FRAME_AFTER_TWO = 0.75f;
constexpr float CLAW_FRAME_OTHERWISE = 0.5625f;

// Pose angles, base segment first, for poses 1 (rest), 2 (wind-up) and 3 (strike).
const float kPosesA[3][CrabTentacle5::SWING_ANGLES] = {
    {PI / 4.0f, -PI / 2.0f, -3.0f * PI / 8.0f, 0.0f},
    {PI / 4.0f, 5.0f * PI / 8.0f, PI / 2.0f, 0.0f},
    {-PI / 8.0f, -PI / 2.0f, -PI / 4.0f, 0.0f},
};
// The columns go by position among the children, claw included. On a two-segment arm the claw is
// the third child and takes the third angle, and the fourth is used only once there are four
// children. The angles are for an arm that is not mirrored, and the segments negate them on the
// other side.
const float kPosesB[3][CrabTentacle5::SWING_ANGLES] = {
    {3.0f * PI / 8.0f, -PI / 2.0f, -PI / 4.0f, 0.0f},
    {PI / 2.0f, 3.0f * PI / 4.0f, PI / 4.0f, 0.0f},
    {PI / 4.0f, -PI / 2.0f, -PI / 4.0f, 0.0f},
};

} // namespace

// ---- senders ----

void CrabTentacle5Launch::construct(const V3& at, float angle, int32_t segments)
{
    RPCCrabTentacle5LaunchConstruct(this, at, angle, segments).call();
}

void CrabTentacle5Launch::attack(float rate, int32_t attacks, int32_t cargo, float delay)
{
    // The arguments are reordered here for the call's constructor. Numbers convert silently
    // between float and integer, so a mix-up would still compile.
    RPCCrabTentacle5LaunchAttack(this, rate, delay, attacks, cargo).call();
}

ClassRecord* CrabTentacle5Launch::callClass(EnemyCall call) const
{
    // State changes go out as this class's own call, which is tied to CrabTentacle5Launch. Other
    // kinds of call keep the base class's choice.
    if (call == EnemyCall::STATE_CHANGE) return RPCCrabTentacle5LaunchOnStateChange::staticClass();
    return CrabTentacle5::callClass(call);
}

// ---- construction ----

void CrabTentacle5Launch::local_construct(const V3& at, float angle, int32_t segments)
{
    // The plain segments must exist before the claw: their number selects its frame scale, and the
    // claw has to end up as the last child.
    constructArm(at, angle, segments);
    int32_t children = 0;
    for (ZeqBase* c = getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        ++children;
    const float frame = children == 2 ? CLAW_FRAME_AFTER_TWO : CLAW_FRAME_OTHERWISE;
    auto* claw = new CrabSegment5Launch;
    if (NetRoleBase* role = NetRoleBase::current()) role->registerObject(claw, 0);
    claw->construct(V3(CLAW_X, 0.0f, 0.0f), 1.0f, frame, at.x < 0.0f);
    claw->netCallPostReplicate();
    claw->netCallPostReplicateTree();
    addMember(claw);
    // The rest state comes after the claw has joined, so that the swing into the rest pose
    // includes it.
    netGotoState(REST, 0.0);
}

CrabSegment5Launch* CrabTentacle5Launch::getLaunchSegment() const
{
    // The claw is found purely by being the last child. A member added after it would make this
    // cast give null.
    auto* claw = dynamic_cast<CrabSegment5Launch*>(getLastChild());
    ZEQ_ASSERT_TEXT(claw != nullptr, "cs!=NULL");
    return claw;
}

// ---- the attack script ----

void CrabTentacle5Launch::local_attack(float rate, float delay, int32_t attacks, int32_t cargo)
{
    // Written as a negated range test so that a rate that is not a number fails too.
    // local_onStateChange divides by swingRate, so it must stay within the limits.
    if (!(rate >= MIN_SWING_RATE && rate <= MAX_SWING_RATE)) {
        ZEQ_LOG(u"Swing rate %f out of range: %f instead.", static_cast<double>(rate),
                static_cast<double>(DEFAULT_SWING_RATE));
        rate = DEFAULT_SWING_RATE;
    }
    swingRate = rate;
    attacksLeft = attacks;
    attackCargo = cargo;
    // The script's fields are set before the state change because the wind-up reads them. A delay
    // that is not finite counts as none.
    netGotoState(WIND_UP, std::isfinite(delay) ? delay : 0.0);
}

void CrabTentacle5Launch::local_onStateChange()
{
    // One step is the period of the tip's swing, so a rate of 2 changes pose every 0.5 s.
    const double step = 1.0 / static_cast<double>(swingRate);
    switch (state) {
    case REST:
        setPose(1);
        break;
    case WIND_UP:
        // Forcing comes before the check for remaining attacks, so cargo that found no aim during
        // the last strike is shot off now, even when the arm then goes to rest. On the first
        // wind-up the claw is normally empty and the force lapses.
        getLaunchSegment()->setForceLaunch(true);
        if (attacksLeft < 1) {
            netGotoState(REST, 0.0);
            break;
        }
        // With two attacks the script runs wind-up, strike, wind-up, strike, then a last wind-up
        // that only forces the shot and goes to rest. A count below 1 goes to rest straight away.
        --attacksLeft;
        setPose(2);
        netGotoState(STRIKE, step);
        break;
    case STRIKE: {
        CrabSegment5Launch* claw = getLaunchSegment();
        // The claw is loaded at the start of the strike, so the aim test runs while the arm swings
        // forward. If no player is found the target is null, and the claw then holds its cargo
        // even when forced.
        claw->setCargo(attackCargo);
        MyRootObject* root = MyRootObject::current();
        claw->setTarget(root ? root->findRandomPlayerInfo() : nullptr);
        setPose(3);
        if (ClientScope scope; scope.runs()) {
            // The sound's level follows the swing rate: 0 at a rate of 0.5 or less, 0.5 at 0.75,
            // and 1 from a rate of 1 upwards.
            const float e = std::clamp((swingRate - 0.5f) * 2.0f, 0.0f, 1.0f);
            playPositionalSound(creature::sound(u"swish"), local2world(V3()), e, e);
        }
        netGotoState(WIND_UP, step);
        break;
    }
    default:
        break;
    }
}

void CrabTentacle5Launch::swingTo(const float angles[SWING_ANGLES])
{
    setSegmentSwing(angles[0], angles[1], angles[2], angles[3], swingRate);
}

void CrabTentacle5Launch::netSerializeState(Packet& packet)
{
    CrabTentacle5::netSerializeState(packet);
    packet.doVarInt(state);
    packet.doVarInt(stateGoto);
    // timeInState is sent through a float copy, which is written back only when reading, so
    // sending does not round the sender's own clock.
    auto inState = static_cast<float>(timeInState);
    packet.doFloat16(inState);
    packet.doFloat16(swingRate);
    packet.doVarInt(attacksLeft);
    packet.doVarInt(attackCargo);
    if (!packet.isReading()) return;
    timeInState = std::isfinite(inState) ? inState : 0.0;
    // Unlike local_attack, which replaces a bad rate and carries on, a bad rate in a state copy
    // also marks the packet as damaged. The default is still stored, so later divisions stay
    // valid.
    if (!(swingRate >= MIN_SWING_RATE && swingRate <= MAX_SWING_RATE)) {
        packet.setReadError();
        swingRate = DEFAULT_SWING_RATE;
    }
}

// ---- the kinds ----

void CrabTentacle5LaunchA::setPose(int32_t pose)
{
    // Poses count from 1 and table rows from 0. A number outside 1 to 3 leaves the arm in its
    // current swing.
    if (pose >= 1 && pose <= 3) swingTo(kPosesA[pose - 1]);
}

void CrabTentacle5LaunchB::setPose(int32_t pose)
{
    // The numbering and the guard match kind A. In this table the rest and strike poses differ
    // only in the base joint, 3 pi/8 against pi/4, so the large movement is the one into and out
    // of the wind-up.
    if (pose >= 1 && pose <= 3) swingTo(kPosesB[pose - 1]);
}
