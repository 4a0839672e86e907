// The thrown crystal: its calls, the flight of its four states and its state for late joiners.
#include "game/enemies/crystals/CrystalThrown.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/images/Skin.h"
#include "game/enemies/EnemyCalls.h"
#include "game/enemies/creatures/CreatureKit.h"

#include <algorithm>
#include <cmath>

namespace crystalthrowncalls
{

// Flies a crystal out along its axis, holds it at a target and pulls it back. The construct call
// carries the flight values, local_construct stores them and asks for the thrust state after the
// start delay. From then on tick derives the position from the state and the time spent in it, so
// peers with the same values draw the same path. The server ends the thrust and the pull-back, and
// the state handler schedules the end of the hold. The serialized state carries the same values
// for peers that join later.
class RPCCrystalThrownConstruct : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    // The sender flies the crystal from the values the wire gives the others.
    RPCCrystalThrownConstruct(ZeqBase* c = nullptr, const V3& t = V3(), float a = 0.0f, float s = 1.0f, uint32_t k = 0,
                              double d = 0.0, double th = 0.0, double h = 0.0, double r = 0.0)
        : RPC(true, true, false, c), x(asSent(t.x)), y(asSent(t.y)), angle(asSent(a)), axisScale(asSent(s)), colour(k),
          delay(asSent(d)), thrust(asSent(th)), hold(asSent(h)), retract(asSent(r))
    {
    }
    // Rounds a value through the 16-bit format, so the sender flies with the same loss as the
    // receivers: 0.1 becomes about 0.09998. Without this the paths would differ slightly between
    // peers.
    static float asSent(float v) { return Packet::halfToFloat(Packet::floatToHalf(v)); }
    // The cast to float selects the overload above; passing the double on would make this function
    // call itself without end.
    static double asSent(double v) { return asSent(static_cast<float>(v)); }
    void serialize(Packet& packet) override
    {
        // Reading and writing share this order, so a field added or moved changes the format for
        // both ends.
        serializeTarget<CrystalThrown>(packet);
        packet.doFloat16(x);
        packet.doFloat16(y);
        packet.doFloat16(angle);
        packet.doFloat16(axisScale);
        packet.doInt32(colour);
        packet.doHalfDouble(delay);
        packet.doHalfDouble(thrust);
        packet.doHalfDouble(hold);
        packet.doHalfDouble(retract);
    }
    void execute() override
    {
        static_cast<CrystalThrown*>(target)->local_construct(V3(x, y, 0.0f), angle, axisScale, colour, delay, thrust,
                                                             hold, retract);
    }
    float x;
    float y;
    float angle;
    float axisScale;
    uint32_t colour;
    double delay;
    double thrust;
    double hold;
    double retract;
};

KZ5_DECLARE_OVERRIDE_CALL(RPCCrystalThrownOnStateChange, RPCGameObjectOnStateChange, CrystalThrown);

} // namespace crystalthrowncalls

using namespace crystalthrowncalls;

ZEQ_REGISTER_CLASS(CrystalThrown, Crystal);
ZEQ_REGISTER_CLASS(RPCCrystalThrownConstruct, RPC);
ZEQ_REGISTER_CLASS(RPCCrystalThrownOnStateChange, RPC);

namespace
{

// The thrust eases in and out; the pull-back starts gently and speeds up.
constexpr int32_t THRUST_EASING = 3;
constexpr int32_t RETRACT_EASING = 2;

} // namespace

CrystalThrown::CrystalThrown()
{
    bCountsInStatistics = false;
    stagePoints = 1;
    points = 1;
    // Frame 0 is the unbroken crystal, so the travel length does not shrink with damage. Without a
    // sheet the length stays 0, and the start point is then the target itself.
    if (Skin* whole = creature::frameOf(crystalSheet, 0)) crystalLength = whole->width;
}

void CrystalThrown::construct(const V3& target, float angle, float scaleFactor, uint32_t colour, double startDelay,
                              double thrust, double hold, double retract)
{
    RPCCrystalThrownConstruct(this, target, angle, scaleFactor, colour, startDelay, thrust, hold, retract).call();
}

ClassRecord* CrystalThrown::callClass(EnemyCall call) const
{
    // Only the state change needs a class of its own; hits and kills use the crystal's.
    if (call == EnemyCall::STATE_CHANGE) return RPCCrystalThrownOnStateChange::staticClass();
    return Crystal::callClass(call);
}

void CrystalThrown::local_construct(const V3& target, float angle, float scaleFactor, uint32_t colour,
                                    double startDelay, double thrust, double hold, double retract)
{
    Crystal::local_construct();
    targetPosition = target;
    axisAngle = angle;
    axisScale = scaleFactor;
    crystalPart.color = colour;
    thrustTime = thrust;
    holdTime = hold;
    retractTime = retract;
    // Asked for last, because the flight reads the target, axis and times stored above.
    netGotoState(THRUST, startDelay);
}

// For a length of 400 at scale 0.5 and a target of (500, 300), angle 0 starts at (300, 300) and a
// quarter turn starts at (500, 100).
V3 CrystalThrown::startPoint() const
{
    const float length = axisScale * crystalLength;
    return V3(targetPosition.x - length * std::cos(axisAngle), targetPosition.y - length * std::sin(axisAngle),
              targetPosition.z);
}

// Half a second into a duration of 2 gives 0.25. The clamp holds the result at 1 while a peer
// waits for the next state to arrive.
float CrystalThrown::progressOver(double duration) const
{
    // Times come from the server's call: one that is not above 0 cannot be divided by.
    if (!(duration > 0.0)) return 1.0f;
    return static_cast<float>(std::clamp(timeInState / duration, 0.0, 1.0));
}

void CrystalThrown::tick(double time, double dt)
{
    switch (state) {
    case THRUST: {
        const float t = progressOver(thrustTime);
        position = easeInterpolate(startPoint(), targetPosition, t, THRUST_EASING);
        updateXform();
        // Peers without server scope stay at the target with t at 1 until the state changes.
        if (ServerScope scope; scope.runs() && t >= 1.0f) netGotoState(HOLD, 0.0);
        break;
    }
    case HOLD:
        position = targetPosition;
        updateXform();
        break;
    case RETRACT: {
        const float t = progressOver(retractTime);
        // The end points are swapped against the thrust, so the crystal returns along the same
        // line.
        position = easeInterpolate(targetPosition, startPoint(), t, RETRACT_EASING);
        updateXform();
        if (ServerScope scope; scope.runs() && t >= 1.0f) netGotoState(GONE, 0.0);
        break;
    }
    default:
        break;
    }
    // Runs after the position is set, because the parent hands the finished transform to the drawn
    // part.
    Crystal::tick(time, dt);
}

void CrystalThrown::local_onStateChange()
{
    // The hold is timed by the delay of the next state, so tick has no end test for it.
    if (state == HOLD) netGotoState(RETRACT, holdTime);
    if (state == GONE)
        if (ServerScope scope; scope.runs()) bDead = true;
}

void CrystalThrown::applyPlacement()
{
    // Depth scale and the other two rotation axes keep their values.
    scale = V3(axisScale, axisScale, scale.z);
    rotation = V3(rotation.x, rotation.y, axisAngle);
    updateXform();
}

void CrystalThrown::netPostReplicate()
{
    EnemyDamageStage::netPostReplicate();
    applyPlacement();
}

void CrystalThrown::netSerializeState(Packet& packet)
{
    EnemyDamageStage::netSerializeState(packet);
    packet.doVarInt(state);
    packet.doVarInt(stateGoto);
    packet.doHalfDouble(timeInState);
    packet.doFloat16(targetPosition.x);
    packet.doFloat16(targetPosition.y);
    // Depth is not in the packet, so it is set to 0 when writing as well as when reading.
    targetPosition.z = 0.0f;
    double angle = axisAngle;
    double size = axisScale;
    packet.doFloat32(angle);
    packet.doFloat32(size);
    uint32_t colour = crystalPart.color;
    packet.doInt32(colour);
    packet.doHalfDouble(thrustTime);
    packet.doHalfDouble(holdTime);
    packet.doHalfDouble(retractTime);
    // The angle, scale and colour travel through locals and are copied back on reading, so writing
    // leaves the members untouched.
    if (packet.isReading()) {
        axisAngle = static_cast<float>(angle);
        axisScale = static_cast<float>(size);
        crystalPart.color = colour;
    }
}
