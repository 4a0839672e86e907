// Straight and curved moves from where the previous command left the owner, with their calls.
#include "game/enemies/navigation/NavCurveCommands.h"

#include "engine/core/stream/RPC.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "engine/net/NetRole.h"
#include "game/enemies/navigation/NavLevelCommands.h"
#include "game/enemies/navigation/NavMath.h"
#include "game/level/GameControllerView.h"

#include <cmath>

namespace curvecalls
{

// A raw 32-bit float argument; a received one that is not a finite number is damaged data.
void doRawFloat(Packet& packet, float& value)
{
    double wide = value;
    packet.doFloat32(wide);
    if (packet.isReading()) {
        // A NaN or an infinity marks the packet as failed and leaves value as it was, so it cannot
        // spread into later position arithmetic.
        if (!std::isfinite(wide))
            packet.setReadError();
        else
            value = static_cast<float>(wide);
    }
}

// Carries the speed, its meaning and the target together, so the command gets them in one step.
// Nothing moves yet: the rate also needs the start point, which is known only when local_begin()
// runs.
class RPCNavGotoSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavGotoSetup(ZeqBase* t = nullptr, float s = 0.0f, bool b = false, const V3& p = V3())
        : RPC(true, true, false, t), speed(s), bTimeBased(b), point(p)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<NavGoto>(packet);
        packet.doFloat16(speed);
        packet.doBool(bTimeBased);
        nav::doPoint(packet, point);
    }
    void execute() override { static_cast<NavGoto*>(target)->local_setup(speed, bTimeBased, point); }
    float speed;
    bool bTimeBased;
    V3 point;
};

// Brings only the speed and the length of the tangent at the start point. The other vertices come
// through addCurveVertex(), and the start vertex is made when the command begins.
class RPCNavArcSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavArcSetup(ZeqBase* t = nullptr, float s = 0.0f, bool b = false, float l = 0.0f)
        : RPC(true, true, false, t), speed(s), bTimeBased(b), tangentLength(l)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<NavArc>(packet);
        packet.doFloat16(speed);
        packet.doBool(bTimeBased);
        packet.doFloat16(tangentLength);
    }
    void execute() override { static_cast<NavArc*>(target)->local_setup(speed, bTimeBased, tangentLength); }
    float speed;
    bool bTimeBased;
    float tangentLength;
};

class RPCNavCurveSineSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavCurveSineSetup(ZeqBase* t = nullptr, float s = 0.0f, bool b = false, float a = 0.0f, double r = 0.0,
                         float p = 0.0f, float f = 0.0f)
        : RPC(true, true, false, t), speed(s), bTimeBased(b), amplitude(a), phaseRate(r), phase(p), follow(f)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<NavCurveSine>(packet);
        packet.doFloat16(speed);
        packet.doBool(bTimeBased);
        packet.doFloat16(amplitude);
        // The phase rate is in radians per second but is a double, and it shares the coding used
        // for times.
        nav::doSeconds(packet, phaseRate);
        packet.doFloat16(phase);
        packet.doFloat16(follow);
    }
    void execute() override
    {
        static_cast<NavCurveSine*>(target)->local_setup(speed, bTimeBased, amplitude, phaseRate, phase, follow);
    }
    float speed;
    bool bTimeBased;
    float amplitude;
    double phaseRate;
    float phase;
    float follow;
};

class RPCNavCurveFollowSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavCurveFollowSetup(ZeqBase* t = nullptr, float s = 0.0f, bool b = false, float a = 0.0f, float c = 0.0f,
                           float d = 0.0f, float e = 0.0f, float l = 0.0f)
        : RPC(true, true, false, t), speed(s), bTimeBased(b), x1(a), y1(c), x2(d), y2(e), tangentLength(l)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<NavCurveFollow>(packet);
        packet.doFloat16(speed);
        packet.doBool(bTimeBased);
        // The corners are sent as full 32-bit floats, unlike the speed and the tangent length.
        // local_setup() compares them with 10 to choose their unit.
        doRawFloat(packet, x1);
        doRawFloat(packet, y1);
        doRawFloat(packet, x2);
        doRawFloat(packet, y2);
        packet.doFloat16(tangentLength);
    }
    void execute() override
    {
        static_cast<NavCurveFollow*>(target)->local_setup(speed, bTimeBased, x1, y1, x2, y2, tangentLength);
    }
    float speed;
    bool bTimeBased;
    float x1, y1, x2, y2;
    float tangentLength;
};

class RPCNavGotoBezierSetOffCenter : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavGotoBezierSetOffCenter(ZeqBase* t = nullptr, float a = 0.0f, float b = 0.0f, int32_t i = 0)
        : RPC(true, true, false, t), start(a), stop(b), interpolation(i)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<NavGotoBezier>(packet);
        packet.doFloat16(start);
        packet.doFloat16(stop);
        // The type goes as a plain integer here and in the state, not through
        // doInterpolationType() as the ramp and easing types do. The two places must agree with
        // their own readers, not with each other.
        packet.doVarInt(interpolation);
    }
    void execute() override { static_cast<NavGotoBezier*>(target)->local_setOffCenter(start, stop, interpolation); }
    float start;
    float stop;
    int32_t interpolation;
};

class RPCNavGotoBezierSetSqueeze : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCNavGotoBezierSetSqueeze(ZeqBase* t = nullptr, float a = 1.0f, float b = 1.0f, int32_t i = 0)
        : RPC(true, true, false, t), start(a), stop(b), interpolation(i)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<NavGotoBezier>(packet);
        packet.doFloat16(start);
        packet.doFloat16(stop);
        packet.doVarInt(interpolation);
    }
    void execute() override { static_cast<NavGotoBezier*>(target)->local_setSqueeze(start, stop, interpolation); }
    float start;
    float stop;
    int32_t interpolation;
};

ZEQ_REGISTER_CLASS(RPCNavGotoSetup, RPC);
ZEQ_REGISTER_CLASS(RPCNavArcSetup, RPC);
ZEQ_REGISTER_CLASS(RPCNavCurveSineSetup, RPC);
ZEQ_REGISTER_CLASS(RPCNavCurveFollowSetup, RPC);
ZEQ_REGISTER_CLASS(RPCNavGotoBezierSetOffCenter, RPC);
ZEQ_REGISTER_CLASS(RPCNavGotoBezierSetSqueeze, RPC);

} // namespace curvecalls

using namespace curvecalls;

ZEQ_REGISTER_CLASS(NavGoto, NavProgress);
ZEQ_REGISTER_CLASS(NavArc, NavBezier);
ZEQ_REGISTER_CLASS(NavCurveSine, NavBezier);
ZEQ_REGISTER_CLASS(NavCurveFollow, NavBezier);
ZEQ_REGISTER_CLASS(NavGotoBezier, NavBezier);
ZEQ_REGISTER_CLASS(NavGotoBezierScrolling, NavBezier);
ZEQ_REGISTER_CLASS(NavGotoBezierGlued, NavBezier);

// ---------------------------------------------------------------------------------------------
// NavGoto

void NavGoto::netSerializeState(Packet& packet)
{
    NavProgress::netSerializeState(packet);
    // The start point was fixed when the move began and cannot be found again from the other
    // fields, so it is part of the state. Without it a receiver could not place the point on the
    // line.
    nav::doPoint(packet, from);
    nav::doPoint(packet, to);
}

void NavGoto::local_begin(const V3& startPosition, float startAngle, GameObject* startParent)
{
    from = startPosition;
    progress = 0.0f;
    V3 d = nav::sub(to, from);
    // The line is straight, so the angle is set once and onTick() leaves it alone. From (0, 0) to
    // (3, 4) it is about 0.93 radians and the distance is 5. If both points are the same, atan2
    // gives 0.
    angle = std::atan2(d.y, d.x);
    // A time-based speed is used directly as progress per second; otherwise the distance to the
    // target takes part.
    rate = bTimeBased ? speed : nav::rateOver(speed, nav::length(d));
}

void NavGoto::onTick(double time, double dt)
{
    advance(dt);
    // The point is worked out from both ends each time and not added up step by step, so rounding
    // errors do not build up and an eased value of 1 lands on the target.
    position = nav::add(from, nav::scaled(nav::sub(to, from), easedProgress()));
}

void NavGoto::render()
{
    // The line goes from grey to white, which shows the direction of travel. It is drawn in the
    // command's own coordinates, without the parent's transform.
    drawLine(from.x, from.y, to.x, to.y, 0xFF808080u, 0xFFFFFFFFu);
}

void NavGoto::setup(float value, bool bTime, const V3& target)
{
    RPCNavGotoSetup(this, value, bTime, target).call();
}

void NavGoto::local_setup(float value, bool bTime, const V3& target)
{
    speed = value;
    bTimeBased = bTime;
    // In a running move the new target counts from the next tick, while the angle and the rate
    // keep their values until the command begins again.
    to = target;
}

// ---------------------------------------------------------------------------------------------
// NavArc

void NavArc::netSerializeState(Packet& packet)
{
    NavBezier::netSerializeState(packet);
    packet.doFloat16(startTangentLength);
    // The flag itself is not sent. A rate other than 0 is taken as the sign that the command has
    // begun and that the received curve already holds its start vertex; otherwise the next start
    // would insert a second one.
    if (packet.isReading()) bStartInserted = rate != 0.0f;
}

void NavArc::local_begin(const V3& startPosition, float startAngle, GameObject* startParent)
{
    // The tangent points along the angle the owner arrives with, so the path leaves without a
    // kink. An angle of 0 and a length of 50 give (50, 0).
    const V3 tangent(std::cos(startAngle) * startTangentLength, std::sin(startAngle) * startTangentLength, 0.0f);
    // A repeated start moves the existing first vertex, so the curve does not grow by one vertex
    // each time.
    if (bStartInserted) {
        curve.setVertex(0, startPosition, tangent);
    } else {
        curve.insertFirstVertex(startPosition, tangent);
        bStartInserted = true;
    }
    // This must follow the vertex change, because the base works out the rate from the length of
    // the finished curve.
    NavBezier::local_begin(startPosition, startAngle, startParent);
}

void NavArc::setup(float value, bool bTime, float tangentLength)
{
    RPCNavArcSetup(this, value, bTime, tangentLength).call();
}

void NavArc::local_setup(float value, bool bTime, float tangentLength)
{
    speed = value;
    bTimeBased = bTime;
    // The length is read only in local_begin(), so it does not bend an arc that is already
    // running.
    startTangentLength = tangentLength;
}

// ---------------------------------------------------------------------------------------------
// NavCurveSine

void NavCurveSine::netSerializeState(Packet& packet)
{
    NavBezier::netSerializeState(packet);
    packet.doFloat16(amplitude);
    nav::doSeconds(packet, phaseRate);
    packet.doFloat16(headingFollow);
    packet.doFloat16(phase);
}

void NavCurveSine::onTick(double time, double dt)
{
    // The base writes a fresh point and angle on the curve. The sway is then added to these and
    // not to last frame's result.
    NavBezier::onTick(time, dt);
    // Without a curve the base leaves the position alone, and adding the sway would push the point
    // further away each frame.
    if (curve.isEmpty()) return;
    phase = static_cast<float>(static_cast<double>(phase) + phaseRate * dt);
    const float a = angle;
    // The sway follows the cosine, so a phase of 0 starts at the full amplitude to one side and a
    // phase of a quarter turn starts on the curve itself.
    const float s = std::cos(phase) * amplitude;
    // A quarter turn added to the path's angle gives the sideways direction. With angle 0,
    // amplitude 20 and phase 0 the offset is (0, 20).
    position = nav::add(position, V3(std::cos(a + HALF_PI_FLOAT) * s, std::sin(a + HALF_PI_FLOAT) * s, 0.0f));
    // The heading swings by up to a quarter turn to either side of the path, in step with the
    // sway.
    float b = nav::reduceAngle(a + HALF_PI_FLOAT * std::cos(phase));
    float from = nav::reduceAngle(a);
    // Shifting one angle by a full turn makes the blend below take the short way round. With from
    // at 0.1 and b at 6.2, from becomes about 6.38 and the turn is -0.18, not 6.1.
    if (b - from > PI_FLOAT)
        from += TWO_PI_FLOAT;
    else if (from - b > PI_FLOAT)
        from -= TWO_PI_FLOAT;
    // A follow value of 0 keeps the path's angle, 1 takes the full swing, and values between them
    // mix the two. The result is not reduced again.
    angle = from + (b - from) * headingFollow;
}

void NavCurveSine::setup(float value, bool bTime, float swayAmplitude, double swayRate, float firstPhase, float follow)
{
    RPCNavCurveSineSetup(this, value, bTime, swayAmplitude, swayRate, firstPhase, follow).call();
}

void NavCurveSine::local_setup(float value, bool bTime, float swayAmplitude, double swayRate, float firstPhase,
                               float follow)
{
    speed = value;
    bTimeBased = bTime;
    amplitude = swayAmplitude;
    phaseRate = swayRate;
    // The running phase itself is overwritten, so a new setup also restarts the sway. Beginning
    // the command does not touch it.
    phase = firstPhase;
    headingFollow = follow;
}

// ---------------------------------------------------------------------------------------------
// NavCurveFollow

void NavCurveFollow::netSerializeState(Packet& packet)
{
    NavBezier::netSerializeState(packet);
    doRawFloat(packet, x1);
    doRawFloat(packet, y1);
    doRawFloat(packet, x2);
    doRawFloat(packet, y2);
    packet.doFloat16(tangentLength);
    packet.doBool(bAbsolute);
}

void NavCurveFollow::local_begin(const V3& startPosition, float startAngle, GameObject* startParent)
{
    // Each start builds its own path, so the vertices of an earlier run have to go first.
    curve.clear();
    NetRole* role = THEROLE;
    ZEQ_ASSERT_TEXT(role != nullptr, "THEROLE->bExecutesOnServer && THEROLE->bExecutesOnClient");
    // Both draws advance the role's shared generator, y before x. Their number and order affect
    // every later draw, so neither should be made conditional or swapped.
    NetRandom& random = role->netRandom;
    float y = y2 + random.getF(y1 - y2);
    float x = x1 + random.getF(x2 - x1);
    // Relative corners count in halves of the visible area: with an area 800 wide, an x of 0.5
    // becomes 200. Without a current controller view the numbers stay unscaled.
    if (!bAbsolute) {
        if (GameControllerView* gc = GameControllerView::current()) {
            x *= (gc->visibleArea.right - gc->visibleArea.left) * 0.5f;
            y *= (gc->visibleArea.top - gc->visibleArea.bottom) * 0.5f;
        }
    }
    // The start position is only meaningful in the frame it was given in. If that parent is not
    // this command's own, the numbers do not fit and the path starts from a default point.
    V3 start = startParent == getParentObject() ? startPosition : V3();
    V3 target(x, y, 0.0f);
    // The last tangent lies along the straight line from start to target, while the first one
    // follows the incoming angle. Any bend therefore comes from the difference between the two.
    float d = std::atan2(target.y - start.y, target.x - start.x);
    addCurveVertex(start, V3(std::cos(startAngle) * tangentLength, std::sin(startAngle) * tangentLength, 0.0f));
    addCurveVertex(target, V3(std::cos(d) * tangentLength, std::sin(d) * tangentLength, 0.0f));
    beginOnCurve();
}

void NavCurveFollow::setup(float value, bool bTime, float left, float top, float right, float bottom, float tangent)
{
    RPCNavCurveFollowSetup(this, value, bTime, left, top, right, bottom, tangent).call();
}

void NavCurveFollow::local_setup(float value, bool bTime, float left, float top, float right, float bottom,
                                 float tangent)
{
    speed = value;
    bTimeBased = bTime;
    x1 = left;
    y1 = top;
    x2 = right;
    y2 = bottom;
    tangentLength = tangent;
    // One corner value beyond 10 in either direction is enough to read all four as world units.
    // Corners of -1 and 1 stay relative to the visible area, while a left edge of -200 makes the
    // whole rectangle absolute.
    if (std::fabs(x1) > 10.0f || std::fabs(y1) > 10.0f || std::fabs(x2) > 10.0f || std::fabs(y2) > 10.0f)
        bAbsolute = true;
}

// ---------------------------------------------------------------------------------------------
// NavGotoBezier

void NavGotoBezier::netSerializeState(Packet& packet)
{
    NavBezier::netSerializeState(packet);
    packet.doFloat16(offCenterStart);
    packet.doFloat16(offCenterStop);
    packet.doVarInt(offCenterInterpolation);
    packet.doFloat16(squeezeStart);
    packet.doFloat16(squeezeStop);
    packet.doVarInt(squeezeInterpolation);
}

void NavGotoBezier::setOffCenter(float start, float stop, int32_t interpolation)
{
    RPCNavGotoBezierSetOffCenter(this, start, stop, interpolation).call();
}

void NavGotoBezier::setSqueeze(float start, float stop, int32_t interpolation)
{
    RPCNavGotoBezierSetSqueeze(this, start, stop, interpolation).call();
}

void NavGotoBezier::local_setOffCenter(float start, float stop, int32_t interpolation)
{
    offCenterStart = start;
    offCenterStop = stop;
    offCenterInterpolation = interpolation;
}

// Squeeze and off-centre are separate sets: setting one leaves the other's three values alone.
void NavGotoBezier::local_setSqueeze(float start, float stop, int32_t interpolation)
{
    squeezeStart = start;
    squeezeStop = stop;
    squeezeInterpolation = interpolation;
}

// ---------------------------------------------------------------------------------------------
// NavGotoBezierScrolling

void NavGotoBezierScrolling::netSerializeState(Packet& packet)
{
    NavBezier::netSerializeState(packet);
    nav::doPoint(packet, origin);
}

void NavGotoBezierScrolling::onTick(double time, double dt)
{
    NavBezier::onTick(time, dt);
    // The point shifts against the camera's movement away from origin. With origin (0, 100) and
    // the camera at (0, 130) the shift is (0, -30). This relies on the base having just written a
    // fresh point on the curve.
    position = nav::add(position, nav::sub(origin, levelCameraPosition()));
}

// ---------------------------------------------------------------------------------------------
// NavGotoBezierGlued

void NavGotoBezierGlued::netSerializeState(Packet& packet)
{
    NavBezier::netSerializeState(packet);
    packet.doBool(bGlueFirstPoint);
    packet.doBool(bGlueLastPoint);
    packet.doBool(bGlueAllPoints);
    // The camera position at setup is sent because local_begin() measures the travel from it, and
    // a receiver could not find it again later.
    nav::doPoint(packet, cameraAtSetup);
}

void NavGotoBezierGlued::local_setSpeed(float value, bool bTime)
{
    NavBezier::local_setSpeed(value, bTime);
    // Setting the speed also marks the moment from which camera travel counts, so it belongs to
    // the setup of a glued curve even if the speed itself stays the same.
    cameraAtSetup = levelCameraPosition();
}

void NavGotoBezierGlued::local_begin(const V3& startPosition, float startAngle, GameObject* startParent)
{
    // This is how far the camera has moved between setup and start. From (0, 100) to (0, 160) it
    // is (0, 60), and a glued vertex at (50, 200) moves to (50, 140).
    const V3 travel = nav::sub(levelCameraPosition(), cameraAtSetup);
    // The number of segments is also the index of the last vertex, since three segments join four
    // vertices. That is why the loop below includes last itself.
    const int32_t last = curve.segmentCount();
    if (last > 0) {
        for (int32_t i = 0; i <= last; ++i) {
            if (!(bGlueAllPoints || (bGlueFirstPoint && i == 0) || (bGlueLastPoint && i == last))) continue;
            V3 at, tangent;
            curve.getVertex(i, &at, &tangent);
            // Tangents are offsets from their vertex and stay as they are. Gluing all points moves
            // the curve without changing its shape, while gluing one end stretches or shortens it.
            curve.setVertex(i, nav::sub(at, travel), tangent);
        }
    }
    // The base comes last, because moved vertices can change the length from which it takes the
    // rate.
    NavBezier::local_begin(startPosition, startAngle, startParent);
}
