// The command base, the eased progress and the command's own curve, with their remote calls.
#include "game/enemies/navigation/NavCommand.h"

#include "engine/core/stream/Packet.h"
#include "engine/core/stream/RPC.h"
#include "engine/media/animation/InterpolatedValue.h"
#include "game/enemies/navigation/NavMath.h"
#include "game/enemies/navigation/Navigator.h"
#include "game/level/GameObject.h"

#include <algorithm>
#include <cmath>

namespace navcommandcalls
{

// Moves a navigator's point step by step and keeps the peers in agreement by sending each change
// as a call object. The public setters write no field themselves: they build a call, and its
// execute() then changes the command it targets. Each frame tick() runs the kind's motion first,
// then refreshes the parent frame, raises the influence and checks the duration. A command ends
// when its progress reaches 1 or its duration runs out. Vertices, range and speed must be in place
// before a curve begins, because its rate is worked out from them at that moment.
class RPCNavCommandBegin : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavCommandBegin(ZeqBase* t = nullptr, const V3& p = V3(), float a = 0.0f, GameObject* o = nullptr)
        : RPC(true, true, false, t), position(p), angle(a), parent(o)
    {
    }
    void serialize(Packet& packet) override
    {
        // The target goes first and the arguments follow in a fixed order. One function both
        // writes and reads the packet, so moving a line changes the format for sender and receiver
        // alike. The type named here must match the cast in execute(), since static_cast checks
        // nothing.
        serializeTarget<NavCommand>(packet);
        nav::doPoint(packet, position);
        packet.doFloat16(angle);
        packet.doPointer(parent);
    }
    // local_begin() is virtual, so this one call starts every kind of command: a NavGoto measures
    // its line, a NavArc first places its start vertex.
    void execute() override { static_cast<NavCommand*>(target)->local_begin(position, angle, parent); }
    V3 position;
    float angle;
    GameObject* parent;
};

class RPCNavCommandSetParent : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavCommandSetParent(ZeqBase* t = nullptr, GameObject* o = nullptr) : RPC(true, true, false, t), object(o) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<NavCommand>(packet);
        packet.doPointer(object);
    }
    void execute() override { static_cast<NavCommand*>(target)->local_setParent(object); }
    GameObject* object;
};

class RPCNavCommandSetDuration : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavCommandSetDuration(ZeqBase* t = nullptr, double s = 0.0) : RPC(true, true, false, t), seconds(s) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<NavCommand>(packet);
        nav::doSeconds(packet, seconds);
    }
    // Only the limit changes and elapsed keeps its count, so a limit shorter than the time already
    // counted ends the command at its next tick.
    void execute() override { static_cast<NavCommand*>(target)->duration = seconds; }
    double seconds;
};

class RPCNavCommandSetRamp : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavCommandSetRamp(ZeqBase* t = nullptr, int32_t i = 0, float r = 0.0f)
        : RPC(true, true, false, t), interpolation(i), rate(r)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<NavCommand>(packet);
        nav::doInterpolationType(packet, interpolation);
        packet.doFloat16(rate);
    }
    void execute() override { static_cast<NavCommand*>(target)->local_setRamp(interpolation, rate); }
    int32_t interpolation;
    float rate;
};

class RPCNavCommandSetNavigator : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavCommandSetNavigator(ZeqBase* t = nullptr, Navigator* n = nullptr) : RPC(true, true, false, t), value(n) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<NavCommand>(packet);
        packet.doPointer(value);
    }
    void execute() override { static_cast<NavCommand*>(target)->navigator.set(value); }
    Navigator* value;
};

class RPCNavCommandReset : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCNavCommandReset(ZeqBase* t = nullptr) : RPC(true, true, false, t) {}
    void serialize(Packet& packet) override { serializeTarget<NavCommand>(packet); }
    void execute() override { static_cast<NavCommand*>(target)->local_reset(); }
};

class RPCNavProgressSetSpeed : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavProgressSetSpeed(ZeqBase* t = nullptr, float s = 0.0f, bool b = false)
        : RPC(true, true, false, t), speed(s), bTimeBased(b)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<NavProgress>(packet);
        packet.doFloat16(speed);
        packet.doBool(bTimeBased);
    }
    // Goes through the virtual method because NavGotoBezierGlued also records the camera position
    // when its speed is set.
    void execute() override { static_cast<NavProgress*>(target)->local_setSpeed(speed, bTimeBased); }
    float speed;
    bool bTimeBased;
};

class RPCNavProgressSetEasing : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavProgressSetEasing(ZeqBase* t = nullptr, int32_t v = 1) : RPC(true, true, false, t), type(v) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<NavProgress>(packet);
        nav::doInterpolationType(packet, type);
    }
    // Progress is left as it is, so changing the easing in the middle of a move can make the point
    // jump at the next tick.
    void execute() override { static_cast<NavProgress*>(target)->curveEasing = type; }
    int32_t type;
};

class RPCNavBezierSetMode : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavBezierSetMode(ZeqBase* t = nullptr, int32_t v = 0) : RPC(true, true, false, t), style(v) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<NavBezier>(packet);
        nav::doCurveStyle(packet, style);
    }
    void execute() override { static_cast<NavBezier*>(target)->local_setMode(style); }
    int32_t style;
};

class RPCNavBezierAddCurveVertex : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavBezierAddCurveVertex(ZeqBase* t = nullptr, const V3& p = V3(), const V3& c = V3())
        : RPC(true, true, false, t), position(p), tangent(c)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<NavBezier>(packet);
        nav::doPoint(packet, position);
        nav::doPoint(packet, tangent);
    }
    // The vertices take the order in which these calls run. The rate is not worked out again here,
    // so the curve should be complete before the command begins.
    void execute() override { static_cast<NavBezier*>(target)->curve.addVertex(position, tangent); }
    V3 position;
    V3 tangent;
};

class RPCNavBezierCloseCurve : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCNavBezierCloseCurve(ZeqBase* t = nullptr) : RPC(true, true, false, t) {}
    void serialize(Packet& packet) override { serializeTarget<NavBezier>(packet); }
    void execute() override { static_cast<NavBezier*>(target)->local_closeCurve(); }
};

class RPCNavBezierSetRange : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavBezierSetRange(ZeqBase* t = nullptr, float s = 0.0f, float e = 1.0f)
        : RPC(true, true, false, t), start(s), end(e)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<NavBezier>(packet);
        packet.doFloat16(start);
        packet.doFloat16(end);
    }
    void execute() override
    {
        // Both ends are fractions of the curve's length, not distances. The rate keeps the value
        // it got at the start, so a range set later changes the path covered but not the time
        // taken.
        auto* command = static_cast<NavBezier*>(target);
        command->rangeStart = start;
        command->rangeEnd = end;
    }
    float start;
    float end;
};

ZEQ_REGISTER_CLASS(RPCNavCommandBegin, RPC);
ZEQ_REGISTER_CLASS(RPCNavCommandSetParent, RPC);
ZEQ_REGISTER_CLASS(RPCNavCommandSetDuration, RPC);
ZEQ_REGISTER_CLASS(RPCNavCommandSetRamp, RPC);
ZEQ_REGISTER_CLASS(RPCNavCommandSetNavigator, RPC);
ZEQ_REGISTER_CLASS(RPCNavCommandReset, RPC);
ZEQ_REGISTER_CLASS(RPCNavProgressSetSpeed, RPC);
ZEQ_REGISTER_CLASS(RPCNavProgressSetEasing, RPC);
ZEQ_REGISTER_CLASS(RPCNavBezierSetMode, RPC);
ZEQ_REGISTER_CLASS(RPCNavBezierAddCurveVertex, RPC);
ZEQ_REGISTER_CLASS(RPCNavBezierCloseCurve, RPC);
ZEQ_REGISTER_CLASS(RPCNavBezierSetRange, RPC);

} // namespace navcommandcalls

using namespace navcommandcalls;

ZEQ_REGISTER_CLASS(NavCommand, ZeqBase);
ZEQ_REGISTER_CLASS(NavProgress, NavCommand);
ZEQ_REGISTER_CLASS(NavBezier, NavProgress);

// ---------------------------------------------------------------------------------------------
// NavCommand

NavCommand::NavCommand() = default;

Navigator* NavCommand::getNavigator() const
{
    return navigator.as<Navigator>();
}

// The owner is reached through the navigator, so a command without one yields null and callers
// must expect that.
GameObject* NavCommand::getOwner() const
{
    Navigator* n = getNavigator();
    return n ? n->getOwner() : nullptr;
}

void NavCommand::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    onTick(time, dt);
    // Refreshed each frame so that the getters still have the parent's last transform once the
    // parent can no longer be found.
    if (pParent.isSet()) cacheParent();
    // The type only switches the ramp on here; the climb itself is linear and stops at 1. With a
    // rate of 2 and dt of 0.1 the influence goes 0, 0.2, 0.4 and is full after half a second.
    if (influenceInterpolation != 0)
        influence = std::min(1.0f, static_cast<float>(static_cast<double>(influence) + influenceRate * dt));
    // A negative duration, the default, means no limit, and elapsed stands still meanwhile. A
    // duration of 0 ends the command at its first tick.
    if (duration >= 0.0) {
        elapsed += dt;
        if (elapsed >= duration) bDone = true;
    }
}

void NavCommand::cacheParent()
{
    GameObject* p = getParentObject();
    cachedParentMatrix = p->xform;
    Navigator* n = navigatorOf(p);
    // The heading comes from the parent's navigator and not from its matrix, so a parent without a
    // navigator adds nothing to the angle.
    cachedParentHeading = n ? n->heading : 0.0f;
    bParentCached = true;
}

V3 NavCommand::getWorldPosition() const
{
    if (GameObject* p = getParentObject()) return p->local2world(position);
    // The parent is gone but was seen before. Its last matrix keeps the point in place, where the
    // plain local numbers would make it jump.
    if (bParentCached) return toV3(vec3TransformCoord(toVec3(position), cachedParentMatrix));
    return position;
}

// Tries the same sources in the same order as getWorldPosition(), so that point and angle belong
// to the same frame.
float NavCommand::getWorldAngle() const
{
    if (GameObject* p = getParentObject()) {
        Navigator* n = navigatorOf(p);
        return (n ? n->heading : 0.0f) + angle;
    }
    if (bParentCached) return cachedParentHeading + angle;
    return angle;
}

uint32_t NavCommand::rampColour(int i, int count)
{
    // The count must be at least 2, because count - 1 is the divisor. With 32 points, point 0
    // gives 128, point 16 gives 193 after the fraction is cut off, and point 31 gives 255.
    auto c = static_cast<uint32_t>(128.0f + 127.0f * static_cast<float>(i) / static_cast<float>(count - 1));
    return 0xFF000000u | (c << 16) | (c << 8) | c;
}

void NavCommand::netSerializeState(Packet& packet)
{
    ZeqBase::netSerializeState(packet);
    nav::doPoint(packet, position);
    packet.doFloat16(angle);
    // The two locals carry the current objects when writing and receive the sent ones when
    // reading, since the references themselves are not handed to the packet.
    GameObject* parentObject = getParentObject();
    packet.doPointer(parentObject);
    Navigator* runner = getNavigator();
    packet.doPointer(runner);
    nav::doInterpolationType(packet, influenceInterpolation);
    packet.doFloat16(influenceRate);
    packet.doFloat16(influence);
    nav::doSeconds(packet, duration);
    nav::doSeconds(packet, elapsed);
    // The references are replaced only after a read without errors, so damaged data leaves the old
    // ones in place. The cached parent frame is not part of the state; tick() fills it again from
    // the parent.
    if (packet.isReading() && !packet.hasReadError()) {
        pParent.set(parentObject);
        navigator.set(runner);
    }
}

void NavCommand::begin(const V3& startPosition, float startAngle, GameObject* startParent)
{
    RPCNavCommandBegin(this, startPosition, startAngle, startParent).call();
}

void NavCommand::setParent(GameObject* object)
{
    RPCNavCommandSetParent(this, object).call();
}

void NavCommand::setDuration(double seconds)
{
    RPCNavCommandSetDuration(this, seconds).call();
}

void NavCommand::setRamp(int32_t interpolation, float rate)
{
    RPCNavCommandSetRamp(this, interpolation, rate).call();
}

void NavCommand::setNavigator(Navigator* value)
{
    RPCNavCommandSetNavigator(this, value).call();
}

void NavCommand::reset()
{
    RPCNavCommandReset(this).call();
}

// Caching at once makes the parent frame available before the first tick. Clearing the parent on
// purpose drops the cache too, so the point is then read as it is, unlike the case of a parent
// that merely disappears.
void NavCommand::local_setParent(GameObject* object)
{
    pParent.set(object);
    if (object)
        cacheParent();
    else
        bParentCached = false;
}

void NavCommand::local_setRamp(int32_t interpolation, float rate)
{
    influenceInterpolation = interpolation;
    influenceRate = rate;
    // A new ramp starts from nothing, even if the old one was already full.
    influence = 0.0f;
}

// Makes a used command ready to run again. Progress is not touched here; the local_begin() of the
// progress kinds sets it back, and bBeginPending marks that this start is still due.
void NavCommand::local_reset()
{
    bDone = false;
    bBeginPending = true;
    elapsed = 0.0;
    // Without a ramp nothing would ever raise the influence, so it has to start at its full value.
    influence = influenceInterpolation != 0 ? 0.0f : 1.0f;
}

// ---------------------------------------------------------------------------------------------
// NavProgress

void NavProgress::netSerializeState(Packet& packet)
{
    // The base state comes first at every level, so each class reads on from where its base
    // stopped.
    NavCommand::netSerializeState(packet);
    packet.doBool(bTimeBased);
    packet.doFloat16(speed);
    // The rate is sent as well as the speed, so a receiver can carry on from the sent progress
    // without running local_begin().
    packet.doFloat16(rate);
    packet.doFloat16(progress);
    nav::doInterpolationType(packet, curveEasing);
}

void NavProgress::advance(double dt)
{
    progress = static_cast<float>(static_cast<double>(progress) + static_cast<double>(rate) * dt);
    // With progress 0.95, rate 0.5 and dt 0.2 the sum is 1.05: the command is done, and the clamp
    // puts the last step exactly on the end. A negative rate stops at 0 and does not finish the
    // command here.
    if (progress >= 1.0f) bDone = true;
    progress = std::clamp(progress, 0.0f, 1.0f);
}

void NavProgress::onTick(double time, double dt)
{
    advance(dt);
}

void NavProgress::local_begin(const V3& startPosition, float startAngle, GameObject* startParent)
{
    progress = 0.0f;
}

void NavProgress::local_setSpeed(float value, bool bTime)
{
    speed = value;
    bTimeBased = bTime;
}

void NavProgress::setSpeed(float value, bool bTime)
{
    RPCNavProgressSetSpeed(this, value, bTime).call();
}

void NavProgress::setEasing(int32_t type)
{
    RPCNavProgressSetEasing(this, type).call();
}

float NavProgress::easedProgress() const
{
    // Only the returned value is eased. The stored progress stays linear, so the easing does not
    // change when the command ends.
    return InterpolatedValue::interpolate(curveEasing, 0.0f, 1.0f, progress);
}

// ---------------------------------------------------------------------------------------------
// NavBezier

void NavBezier::netSerializeState(Packet& packet)
{
    NavProgress::netSerializeState(packet);
    curve.netSerializeState(packet);
    nav::doCurveStyle(packet, mode);
    packet.doFloat16(rangeStart);
    packet.doFloat16(rangeEnd);
    // The mode is read after the curve, so the style has to be brought into line once more at this
    // point.
    if (packet.isReading()) curve.style = mode;
}

void NavBezier::netPostReplicate()
{
    // The curve keeps its own copy of the style, which must follow whenever mode changes by a way
    // other than local_setMode().
    curve.style = mode;
}

void NavBezier::onTick(double time, double dt)
{
    // Progress moves before the check for an empty curve, so a command without vertices can still
    // come to its end.
    advance(dt);
    // A curve that never got its vertices (it needs two) leaves the point where it is.
    if (curve.isEmpty()) return;
    float e = easedProgress();
    // The range is applied to the eased value and then turned into a distance. With a range of
    // 0.25 to 0.75, a length of 200 and e at 0.5, d is 100. A start above the end runs the curve
    // backwards.
    float d = (rangeStart + (rangeEnd - rangeStart) * e) * curve.totalLength;
    position = curve.evaluateStyle(d, &angle);
}

void NavBezier::local_begin(const V3& startPosition, float startAngle, GameObject* startParent)
{
    beginOnCurve();
}

void NavBezier::beginOnCurve()
{
    progress = 0.0f;
    // A time-based speed is already progress per second, so 0.5 takes two seconds at any length.
    // Otherwise the rate comes from the speed and the distance to cover, which is the range's
    // share of the curve; fabs keeps that distance from going negative when the range runs
    // backwards.
    rate = bTimeBased ? speed : nav::rateOver(speed, std::fabs(rangeEnd - rangeStart) * curve.totalLength);
}

void NavBezier::setMode(int32_t style)
{
    RPCNavBezierSetMode(this, style).call();
}

void NavBezier::setRange(float start, float end)
{
    RPCNavBezierSetRange(this, start, end).call();
}

void NavBezier::addCurveVertex(const V3& vertexPosition, const V3& tangent)
{
    RPCNavBezierAddCurveVertex(this, vertexPosition, tangent).call();
}

void NavBezier::closeCurve()
{
    RPCNavBezierCloseCurve(this).call();
}

void NavBezier::local_setMode(int32_t style)
{
    mode = style;
    curve.style = style;
}

void NavBezier::local_closeCurve()
{
    // Without a usable first vertex there is nothing to close, and the curve stays as it is.
    if (curve.isEmpty()) return;
    V3 first, tangent;
    curve.getVertex(0, &first, &tangent);
    // Repeating the first vertex with its own tangent gives the curve a last segment that arrives
    // as the curve set out. It must therefore come once, after all other vertices.
    curve.addVertex(first, tangent);
    curve.bLooping = true;
}

void NavBezier::render()
{
    if (curve.isEmpty()) return;
    if (mode == BezierPath::STYLE_MIXED) curve.render();
    constexpr int POINTS = 32;
    Vertex strip[POINTS];
    GameObject* p = getParentObject();
    for (int i = 0; i < POINTS; ++i) {
        // Dividing by POINTS - 1 puts the last point exactly on the end of the curve. The whole
        // length is drawn, whatever the range, and the null says that no angle is wanted.
        V3 at = curve.evaluateStyle(static_cast<float>(i) / (POINTS - 1) * curve.totalLength, nullptr);
        if (p) at = p->local2world(at);
        strip[i] = Vertex{at.x, at.y, at.z, rampColour(i, POINTS), 0, 0};
    }
    drawDebugLineStrip(strip, POINTS);
}
