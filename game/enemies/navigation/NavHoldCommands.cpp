// Fixed points, waits, removals, attacks and spins, with their parameter sets.
#include "game/enemies/navigation/NavHoldCommands.h"

#include "engine/core/stream/RPC.h"
#include "engine/net/NetRole.h"
#include "game/enemies/navigation/NavMath.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/GameObject.h"

namespace holdcalls
{

// Commands that stay on one spot get their parameters through small call objects: setup() wraps
// the values in one, and its execute() hands them to local_setup() on the target, so the
// assignments stand in one place. Each serialize() handles the target before the parameters, in
// one order for reading and writing. Wait, attack and spin take over the navigator's point and
// angle at their begin, while the fixed point brings its own. Effects on the game itself, firing
// and killing the owner, sit behind a server scope.
class RPCNavFixedPointSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavFixedPointSetup(ZeqBase* t = nullptr, const V3& p = V3(), float a = 0.0f)
        : RPC(true, true, false, t), position(p), angle(a)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<NavFixedPoint>(packet);
        nav::doPoint(packet, position);
        packet.doFloat16(angle);
    }
    void execute() override { static_cast<NavFixedPoint*>(target)->local_setup(position, angle); }
    V3 position;
    float angle;
};

class RPCNavWaitSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavWaitSetup(ZeqBase* t = nullptr, double s = 0.0) : RPC(true, true, false, t), seconds(s) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<NavWait>(packet);
        nav::doSeconds(packet, seconds);
    }
    void execute() override { static_cast<NavWait*>(target)->local_setup(seconds); }
    double seconds;
};

class RPCNavAttackSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavAttackSetup(ZeqBase* t = nullptr, int32_t v = 0) : RPC(true, true, false, t), type(v) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<NavAttack>(packet);
        packet.doVarInt(type);
    }
    void execute() override { static_cast<NavAttack*>(target)->local_setup(type); }
    int32_t type;
};

class RPCNavSpinSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavSpinSetup(ZeqBase* t = nullptr, float r = 0.0f) : RPC(true, true, false, t), rate(r) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<NavSpin>(packet);
        packet.doFloat16(rate);
    }
    void execute() override { static_cast<NavSpin*>(target)->local_setup(rate); }
    float rate;
};

// The server's correction of a spin's angle: it runs on the clients only.
class RPCNavSpinSyncAngle : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    // The first flag is false where the setup calls pass true. That leaves the server out, so its
    // own running angle is not overwritten by the 16-bit copy it sends.
    RPCNavSpinSyncAngle(ZeqBase* t = nullptr, float a = 0.0f) : RPC(false, true, false, t), angle(a) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<NavSpin>(packet);
        packet.doFloat16(angle);
    }
    void execute() override { static_cast<NavSpin*>(target)->angle = angle; }
    float angle;
};

ZEQ_REGISTER_CLASS(RPCNavFixedPointSetup, RPC);
ZEQ_REGISTER_CLASS(RPCNavWaitSetup, RPC);
ZEQ_REGISTER_CLASS(RPCNavAttackSetup, RPC);
ZEQ_REGISTER_CLASS(RPCNavSpinSetup, RPC);
ZEQ_REGISTER_CLASS(RPCNavSpinSyncAngle, RPC);

} // namespace holdcalls

using namespace holdcalls;

ZEQ_REGISTER_CLASS(NavFixedPoint, NavCommand);
ZEQ_REGISTER_CLASS(NavWait, NavCommand);
ZEQ_REGISTER_CLASS(NavKill, NavCommand);
ZEQ_REGISTER_CLASS(NavAttack, NavCommand);
ZEQ_REGISTER_CLASS(NavSpin, NavCommand);

void NavFixedPoint::setup(const V3& at, float value)
{
    RPCNavFixedPointSetup(this, at, value).call();
}

// Writes straight into the command's point and angle. This class overrides neither begin nor tick,
// so a second call moves the point at once.
void NavFixedPoint::local_setup(const V3& at, float value)
{
    position = at;
    angle = value;
}

void NavWait::local_begin(const V3& startPosition, float startAngle, GameObject* startParent)
{
    position = startPosition;
    angle = startAngle;
}

void NavWait::setup(double seconds)
{
    RPCNavWaitSetup(this, seconds).call();
}

void NavWait::local_setup(double seconds)
{
    // The wait keeps no clock of its own; its length is handed to the base command as a duration.
    setDuration(seconds);
}

void NavKill::onTick(double time, double dt)
{
    if (ServerScope scope; scope.runs()) {
        // Only a flag is raised here, so repeating it on later ticks does no harm. A command
        // without an owner does nothing.
        if (GameObject* owner = getOwner()) owner->bDead = true;
    }
}

void NavAttack::netSerializeState(Packet& packet)
{
    NavCommand::netSerializeState(packet);
    packet.doVarInt(attackType);
}

// The attack type has to be set before this runs, because the shot reads it here and a later setup
// does not fire again. Clients only take over the point and angle.
void NavAttack::local_begin(const V3& startPosition, float startAngle, GameObject* startParent)
{
    position = startPosition;
    angle = startAngle;
    if (ServerScope scope; scope.runs()) {
        // The cast gives null both for a missing owner and for one that is not a NavigatedObject;
        // neither fires.
        if (auto* attacker = dynamic_cast<NavigatedObject*>(getOwner())) attacker->fire(startPosition, attackType);
    }
}

void NavAttack::setup(int32_t type)
{
    RPCNavAttackSetup(this, type).call();
}

void NavAttack::local_setup(int32_t type)
{
    attackType = type;
}

void NavSpin::netSerializeState(Packet& packet)
{
    NavCommand::netSerializeState(packet);
    packet.doFloat16(spinRate);
}

void NavSpin::local_begin(const V3& startPosition, float startAngle, GameObject* startParent)
{
    position = startPosition;
    angle = startAngle;
}

void NavSpin::onTick(double time, double dt)
{
    // Every machine that ticks turns the angle itself, and the wrap keeps it within one turn. At
    // angle 6.2, rate 1 and dt 0.1 the sum 6.3 becomes about 0.017; a sum of -0.2 becomes about
    // 6.083.
    angle = nav::reduceAngle(static_cast<float>(static_cast<double>(angle) + static_cast<double>(spinRate) * dt));
    if (ServerScope scope; scope.runs()) {
        NetRole* role = THEROLE;
        // Frames that are not network ticks are skipped, so a count resting on a multiple of 100
        // is not sent again. A count of 0 passes the test too.
        if (role && role->bNetTick && role->netTickCount % 100 == 0) syncAngle(angle);
    }
}

void NavSpin::setup(float rate)
{
    RPCNavSpinSetup(this, rate).call();
}

void NavSpin::local_setup(float rate)
{
    spinRate = rate;
}

void NavSpin::syncAngle(float value)
{
    RPCNavSpinSyncAngle(this, value).call();
}
