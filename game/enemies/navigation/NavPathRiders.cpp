// Commands on a path runner's curve: fixed offsets, group-spaced offsets and moving segments.
#include "game/enemies/navigation/NavPathRiders.h"

#include "engine/core/object/ChildIterator.h"
#include "engine/core/stream/RPC.h"
#include "game/enemies/navigation/NavMath.h"
#include "game/enemies/navigation/PathRunner.h"
#include "game/level/GameObject.h"

#include <cmath>

namespace ridercalls
{

// Owners are placed on the curve of a PathRunner, which each tick is asked for the position and
// heading at some offset. That offset is fixed for NavOnPath, worked out from the owner's place
// among its siblings for NavOnPathSpaced, and moved by an interpolated value for NavPathSegment.
// Parameters arrive through call objects that end in local_setup(), apart from the half turn,
// which is written directly. The runner is held by reference and looked up at each use, so a
// command whose runner is missing keeps its last position.
class RPCNavOnPathSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavOnPathSetup(ZeqBase* t = nullptr, PathRunner* r = nullptr, float o = 0.0f)
        : RPC(true, true, false, t), runner(r), offset(o)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<NavOnPath>(packet);
        packet.doPointer(runner);
        packet.doFloat16(offset);
    }
    void execute() override { static_cast<NavOnPath*>(target)->local_setup(runner, offset); }
    PathRunner* runner;
    float offset;
};

class RPCNavOnPathSpacedSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavOnPathSpacedSetup(ZeqBase* t = nullptr, PathRunner* r = nullptr, float b = 0.0f, float s = 0.0f)
        : RPC(true, true, false, t), runner(r), base(b), spacing(s)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<NavOnPathSpaced>(packet);
        packet.doPointer(runner);
        packet.doFloat16(base);
        packet.doFloat16(spacing);
    }
    void execute() override { static_cast<NavOnPathSpaced*>(target)->local_setup(runner, base, spacing); }
    PathRunner* runner;
    float base;
    float spacing;
};

class RPCNavPathSegmentSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavPathSegmentSetup(ZeqBase* t = nullptr, PathRunner* r = nullptr, float f = 0.0f, float to = 0.0f,
                           int32_t e = 1, float s = 0.0f, bool b = false)
        : RPC(true, true, false, t), runner(r), from(f), to(to), easing(e), speed(s), bTimeBased(b)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<NavPathSegment>(packet);
        packet.doPointer(runner);
        packet.doFloat16(from);
        packet.doFloat16(to);
        nav::doInterpolationType(packet, easing);
        packet.doFloat16(speed);
        packet.doBool(bTimeBased);
    }
    void execute() override
    {
        static_cast<NavPathSegment*>(target)->local_setup(runner, from, to, easing, speed, bTimeBased);
    }
    PathRunner* runner;
    float from;
    float to;
    int32_t easing;
    float speed;
    bool bTimeBased;
};

class RPCNavPathSegmentSetHalfTurn : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavPathSegmentSetHalfTurn(ZeqBase* t = nullptr, bool v = false) : RPC(true, true, false, t), value(v) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<NavPathSegment>(packet);
        packet.doBool(value);
    }
    // The flag is read at every tick, so it can be changed while the segment is running.
    void execute() override { static_cast<NavPathSegment*>(target)->bHalfTurn = value; }
    bool value;
};

ZEQ_REGISTER_CLASS(RPCNavOnPathSetup, RPC);
ZEQ_REGISTER_CLASS(RPCNavOnPathSpacedSetup, RPC);
ZEQ_REGISTER_CLASS(RPCNavPathSegmentSetup, RPC);
ZEQ_REGISTER_CLASS(RPCNavPathSegmentSetHalfTurn, RPC);

} // namespace ridercalls

using namespace ridercalls;

ZEQ_REGISTER_CLASS(NavOnPath, NavCommand);
ZEQ_REGISTER_CLASS(NavOnPathSpaced, NavOnPath);
ZEQ_REGISTER_CLASS(NavPathSegment, NavCommand);

namespace
{

// The runner's curve from its progress on, 32 points, through the command's parent frame.
void drawRide(const PathRunner* runner, GameObject* parent)
{
    // A missing runner or an empty path has no curve to sample, so nothing is drawn.
    if (!runner || runner->path.isEmpty()) return;
    constexpr int POINTS = 32;
    Vertex strip[POINTS];
    for (int i = 0; i < POINTS; ++i) {
        // Dividing by 31 and not 32 puts the first sample at 0 and the last at exactly 1, so both
        // ends are drawn. No heading is needed, hence the null.
        V3 at = runner->getPosition(static_cast<float>(i) / (POINTS - 1), nullptr);
        if (parent) at = parent->local2world(at);
        strip[i] = Vertex{at.x, at.y, at.z, NavCommand::rampColour(i, POINTS), 0, 0};
    }
    drawDebugLineStrip(strip, POINTS);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// NavOnPath

void NavOnPath::netSerializeState(Packet& packet)
{
    NavCommand::netSerializeState(packet);
    PathRunner* pathRunner = getRunner();
    packet.doPointer(pathRunner);
    packet.doFloat16(offset);
    // The pointer is read into a local and stored only after a clean read, so damaged data does
    // not replace the runner.
    if (packet.isReading() && !packet.hasReadError()) runner.set(pathRunner);
}

void NavOnPath::onTick(double time, double dt)
{
    // The call fills in the angle as well as the position.
    if (PathRunner* pathRunner = getRunner()) position = pathRunner->getPosition(offset, &angle);
}

void NavOnPath::render()
{
    drawRide(getRunner(), getParentObject());
}

void NavOnPath::setup(PathRunner* pathRunner, float value)
{
    RPCNavOnPathSetup(this, pathRunner, value).call();
}

void NavOnPath::local_setup(PathRunner* pathRunner, float value)
{
    runner.set(pathRunner);
    offset = value;
}

// ---------------------------------------------------------------------------------------------
// NavOnPathSpaced

void NavOnPathSpaced::netSerializeState(Packet& packet)
{
    // The base part already carries the computed offset, so a receiver has its place on the path
    // without counting siblings. Base and spacing follow for the next begin.
    NavOnPath::netSerializeState(packet);
    packet.doFloat16(baseOffset);
    packet.doFloat16(spacing);
}

// Counts the children that come before the owner in its group and turns that into an offset. The
// result is kept until the next begin, so a sibling leaving later does not make the others close
// up.
void NavOnPathSpaced::local_begin(const V3& startPosition, float startAngle, GameObject* startParent)
{
    int32_t before = 0;
    GameObject* owner = getOwner();
    if (ZeqBase* group = owner ? owner->getParent() : nullptr) {
        int32_t count = 0;
        bool bFound = false;
        for (ChildIterator it(group); !it.bDone; it.next()) {
            if (it.get<ZeqBase>() == owner) {
                bFound = true;
                break;
            }
            ++count;
        }
        // If the walk ends without meeting the owner, the count is the whole group and says
        // nothing about its place, so 0 is used. An owner without a group also gets 0.
        if (bFound) before = count;
    }
    // With a base of 0.1 and a spacing of 0.05, the first child sits at 0.1 and the third at 0.2.
    offset = baseOffset + spacing * static_cast<float>(before);
}

void NavOnPathSpaced::setup(PathRunner* pathRunner, float base, float step)
{
    RPCNavOnPathSpacedSetup(this, pathRunner, base, step).call();
}

void NavOnPathSpaced::local_setup(PathRunner* pathRunner, float base, float step)
{
    runner.set(pathRunner);
    baseOffset = base;
    spacing = step;
    // The real offset is known only once begin has counted the siblings, so setup has to come
    // before begin.
    offset = 0.0f;
}

// ---------------------------------------------------------------------------------------------
// NavPathSegment

NavPathSegment::NavPathSegment()
{
    // Keeps the value from running past the end of the segment on a long last frame.
    segment.bClamp = true;
}

void NavPathSegment::netSerializeState(Packet& packet)
{
    NavCommand::netSerializeState(packet);
    PathRunner* pathRunner = getRunner();
    packet.doPointer(pathRunner);
    segment.netSerializeWithType(packet);
    // Both ends are sent besides the running value, because a later begin restarts from them.
    packet.doFloat16(segmentFrom);
    packet.doFloat16(segmentTo);
    packet.doBool(bHalfTurn);
    if (packet.isReading() && !packet.hasReadError()) runner.set(pathRunner);
}

void NavPathSegment::local_begin(const V3& startPosition, float startAngle, GameObject* startParent)
{
    segment.setValue(segmentFrom);
    // The value is put at the start before the move is ordered, so a looping queue runs the whole
    // segment again. The rate is the one local_setup() worked out.
    segment.moveTo(segmentTo, segment.rate);
}

void NavPathSegment::onTick(double time, double dt)
{
    // Advancing first lets this frame's position use the new value, so the frame that ends the
    // segment also places the owner at its end.
    segment.tick(time, dt);
    if (PathRunner* pathRunner = getRunner()) {
        position = pathRunner->getPosition(segment.value, &angle);
        // The runner writes a fresh angle each tick, so the half turn does not add up. It stays
        // inside this branch because without a runner the angle would be kept and turned again
        // every tick.
        if (bHalfTurn) angle += PI_FLOAT;
    }
    // Tested outside the runner branch, so the segment still ends when its runner is gone.
    if (segment.progress >= 1.0f) bDone = true;
}

void NavPathSegment::render()
{
    drawRide(getRunner(), getParentObject());
}

void NavPathSegment::setup(PathRunner* pathRunner, float from, float to, int32_t easing, float value, bool bTime)
{
    RPCNavPathSegmentSetup(this, pathRunner, from, to, easing, value, bTime).call();
}

void NavPathSegment::local_setup(PathRunner* pathRunner, float from, float to, int32_t easing, float value, bool bTime)
{
    runner.set(pathRunner);
    segmentFrom = from;
    segmentTo = to;
    segment.type = easing;
    // The length is measured once, here, so the runner's path has to be laid out before this call;
    // later changes to it do not alter the rate.
    const float length = pathRunner ? pathRunner->path.totalLength : 0.0f;
    // A time-based value is used directly as progress per second. Otherwise it is a speed: from
    // 0.25 to 0.75 on a path of length 20 is a distance of 10, and a speed of 5 gives 0.5 per
    // second, or 2 seconds. The absolute value lets a segment run backwards. With no runner, or
    // equal ends, the distance is 0 and a positive speed finishes on the first tick.
    segment.rate = bTime ? value : nav::rateOver(value, std::fabs(to - from) * length);
}

// The main setup leaves the half turn alone, so the two calls can come in either order.
void NavPathSegment::setHalfTurn(bool value)
{
    RPCNavPathSegmentSetHalfTurn(this, value).call();
}
