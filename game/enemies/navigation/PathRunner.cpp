// The path runner: its progress along its curve, the lookups of the riding commands, its calls.
#include "game/enemies/navigation/PathRunner.h"

#include "engine/core/stream/RPC.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "game/enemies/navigation/NavMath.h"

#include <algorithm>
#include <cmath>

namespace runnercalls
{

// Moves a single progress value, a fraction of the curve's length, by `rate` on every tick. Riders
// pass their own offset to getPosition(), which leaves progress untouched, so several can share
// one runner. Both methods bring the fraction into range through place(), which wraps or clamps by
// `bLoop`. The curve is built by calls whose order matters: vertices in the order they are to be
// travelled, then closePath() if the curve should be a ring.
class RPCPathRunnerSetup : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPathRunnerSetup(ZeqBase* t = nullptr, int32_t m = 0, float r = 0.0f, float a = 0.0f)
        : RPC(true, true, false, t), mode(m), rate(r), angleOffset(a)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PathRunner>(packet);
        nav::doCurveStyle(packet, mode);
        packet.doFloat16(rate);
        packet.doFloat16(angleOffset);
    }
    void execute() override { static_cast<PathRunner*>(target)->local_setup(mode, rate, angleOffset); }
    int32_t mode;
    float rate;
    float angleOffset;
};

class RPCPathRunnerSetLoop : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPathRunnerSetLoop(ZeqBase* t = nullptr, bool v = false) : RPC(true, true, false, t), value(v) {}
    void serialize(Packet& packet) override
    {
        serializeTarget<PathRunner>(packet);
        packet.doBool(value);
    }
    // Changes only how progress runs past the ends; the curve gets no closing vertex, so without
    // closePath() a wrap jumps from the last vertex to the first.
    void execute() override { static_cast<PathRunner*>(target)->bLoop = value; }
    bool value;
};

class RPCPathRunnerAddVertex : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    RPCPathRunnerAddVertex(ZeqBase* t = nullptr, const V3& p = V3(), const V3& c = V3())
        : RPC(true, true, false, t), position(p), tangent(c)
    {
    }
    void serialize(Packet& packet) override
    {
        serializeTarget<PathRunner>(packet);
        nav::doPoint(packet, position);
        nav::doPoint(packet, tangent);
    }
    void execute() override { static_cast<PathRunner*>(target)->path.addVertex(position, tangent); }
    V3 position;
    V3 tangent;
};

class RPCPathRunnerClosePath : public RPC
{
    ZEQ_DECLARE_CLASS();

public:
    explicit RPCPathRunnerClosePath(ZeqBase* t = nullptr) : RPC(true, true, false, t) {}
    void serialize(Packet& packet) override { serializeTarget<PathRunner>(packet); }
    void execute() override { static_cast<PathRunner*>(target)->local_closePath(); }
};

ZEQ_REGISTER_CLASS(RPCPathRunnerSetup, RPC);
ZEQ_REGISTER_CLASS(RPCPathRunnerSetLoop, RPC);
ZEQ_REGISTER_CLASS(RPCPathRunnerAddVertex, RPC);
ZEQ_REGISTER_CLASS(RPCPathRunnerClosePath, RPC);

} // namespace runnercalls

using namespace runnercalls;

ZEQ_REGISTER_CLASS(PathRunner, ZeqBase);

namespace
{

// std::fmod keeps the sign of its input, so a negative remainder is moved up by one: -0.25 becomes
// 0.75, and a runner going backwards wraps to the far end.
float fractionalPart(float p)
{
    float f = std::fmod(p, 1.0f);
    if (f < 0.0f) f += 1.0f;
    return f;
}

} // namespace

float PathRunner::place(float p) const
{
    // Past the end, 1.15 becomes 0.15 on a loop and 1 otherwise. Exactly 1 becomes 0 on a loop.
    return bLoop ? fractionalPart(p) : std::clamp(p, 0.0f, 1.0f);
}

void PathRunner::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    // The rate is a fraction of the whole curve per unit of time, not a speed: at the same rate a
    // longer curve is travelled faster.
    progress = place(static_cast<float>(static_cast<double>(progress) + static_cast<double>(rate) * dt));
}

V3 PathRunner::getPosition(float offset, float* angle) const
{
    // Nothing to ride before the vertices arrive.
    if (path.isEmpty()) {
        if (angle) *angle = angleOffset;
        return V3();
    }
    // The offset is added before the range is applied. With progress 0.9 and offset 0.2 a rider is
    // at 0.1 on a loop; on an open curve it waits at 1, together with any other rider past the
    // end.
    const float p = place(progress + offset);
    // The curve is looked up by distance, so the fraction is scaled: 0.1 of a curve 400 long is
    // 40.
    V3 at = path.evaluateStyle(p * path.totalLength, angle);
    if (angle) *angle += angleOffset;
    return at;
}

void PathRunner::netSerializeState(Packet& packet)
{
    ZeqBase::netSerializeState(packet);
    path.netSerializeState(packet);
    nav::doCurveStyle(packet, mode);
    packet.doFloat16(angleOffset);
    packet.doFloat16(rate);
    packet.doFloat16(progress);
    packet.doBool(bLoop);
    if (packet.isReading()) path.style = mode;
}

// local_setup() stores the style in `mode` alone; this copies it to the curve, as reading the
// state does.
void PathRunner::netPostReplicate()
{
    path.style = mode;
}

void PathRunner::setup(int32_t style, float progressRate, float offsetAngle)
{
    RPCPathRunnerSetup(this, style, progressRate, offsetAngle).call();
}

void PathRunner::setLoop(bool value)
{
    RPCPathRunnerSetLoop(this, value).call();
}

void PathRunner::addVertex(const V3& vertexPosition, const V3& tangent)
{
    RPCPathRunnerAddVertex(this, vertexPosition, tangent).call();
}

void PathRunner::closePath()
{
    RPCPathRunnerClosePath(this).call();
}

void PathRunner::local_setup(int32_t style, float progressRate, float offsetAngle)
{
    mode = style;
    rate = progressRate;
    angleOffset = offsetAngle;
}

// Appends a copy of the first vertex with its tangent, so A, B, C becomes A, B, C, A and the wrap
// from 1 to 0 has no jump. Has to follow the last addVertex(), since a later vertex would lie
// beyond the closing one.
void PathRunner::local_closePath()
{
    if (path.isEmpty()) return;
    V3 first, tangent;
    path.getVertex(0, &first, &tangent);
    path.addVertex(first, tangent);
    path.bLooping = true;
    bLoop = true;
}

void PathRunner::render()
{
    // A debug aid, drawn only with the navigators' debug display on: in play the runner is
    // invisible, and its lines would also split the frame's sprite batch.
    if (!zeq || !(zeq->debugLevel & 0x100) || path.isEmpty()) return;
    V3 marker;
    if (mode == BezierPath::STYLE_LINEAR || mode == BezierPath::STYLE_MIXED) {
        constexpr int POINTS = 128;
        Vertex strip[POINTS];
        for (int i = 0; i < POINTS; ++i) {
            V3 at = path.evaluateLinear(static_cast<float>(i) / (POINTS - 1) * path.totalLength, nullptr);
            // The grey rises from 128 at the start to 255 at the end, which shows the direction of
            // travel. Dividing by POINTS - 1 makes the last point fall on the full length.
            auto c = static_cast<uint32_t>(128.0f + 127.0f * static_cast<float>(i) / (POINTS - 1));
            strip[i] = Vertex{at.x, at.y, at.z, 0xFF000000u | (c << 16) | (c << 8) | c, 0, 0};
        }
        drawDebugLineStrip(strip, POINTS);
        marker = path.evaluateLinear(progress * path.totalLength, nullptr);
    }
    if (mode == BezierPath::STYLE_CUBIC || mode == BezierPath::STYLE_MIXED) {
        path.render();
        // In the mixed style both curves are drawn, and the marker from the cubic one replaces the
        // linear one.
        marker = path.evaluate(progress * path.totalLength, nullptr, false, false);
    }
    drawLine(marker.x - 4.0f, marker.y, marker.x + 4.0f, marker.y, 0xC0FFFFFFu);
    drawLine(marker.x, marker.y - 4.0f, marker.x, marker.y + 4.0f, 0xC0FFFFFFu);
}
