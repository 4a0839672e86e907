// The runtime curve: segments, evaluation by distance, vertex edits, the wire form and the debug view.
#include "game/level/BezierPath.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/ChildIterator.h"
#include "engine/core/stream/Packet.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Skin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

V3 add(const V3& a, const V3& b)
{
    return V3(a.x + b.x, a.y + b.y, a.z + b.z);
}

V3 sub(const V3& a, const V3& b)
{
    return V3(a.x - b.x, a.y - b.y, a.z - b.z);
}

V3 scaled(const V3& a, float s)
{
    return V3(a.x * s, a.y * s, a.z * s);
}

float distanceBetween(const V3& a, const V3& b)
{
    V3 d = sub(a, b);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// Brings an angle into the range from 0 to 2 pi. fmod keeps the sign of its input, so a negative
// angle comes out between -2 pi and 0 and is lifted by one turn: -1 becomes about 5.28.
float reduceAngle(float a)
{
    float r = std::fmod(a, TWO_PI_FLOAT);
    if (a < 0.0f) r += TWO_PI_FLOAT;
    return r;
}

// Bytes of one segment's end in the wire form: four 16-bit floats.
constexpr int32_t WIRE_VERTEX_BYTES = 8;

// Seconds from the time keeper, used to animate the debug markers. Without the services it answers
// 0, which leaves the markers at the start.
double clockSeconds()
{
    return zeq && zeq->pTimeKeeper ? zeq->pTimeKeeper->getTime() : 0.0;
}

// The debug views draw with the identity world transform.
void drawColouredLines(const Vertex* v, int32_t count, int kind)
{
    GfxDevice* device = zeq && zeq->pZeqGraphics ? zeq->pZeqGraphics->dxDevice : nullptr;
    // Without a device there is nothing to draw on, and fewer than two vertices make no line.
    if (!device || count < 2) return;
    VertexBuffer buffer(count);
    std::memcpy(buffer.vertices, v, sizeof(Vertex) * static_cast<size_t>(count));
    buffer.upload();
    Matrix identity = matrixIdentity();
    device->setTransform(GFXTS_WORLD, &identity);
    buffer.draw(nullptr, kind, 0, count);
}

void drawMarker(const V3& at, float angle, uint32_t from, uint32_t to)
{
    const Vertex v[2] = {{at.x, at.y, 0, from, 0, 0},
                         {at.x + std::cos(angle) * 64.0f, at.y + std::sin(angle) * 64.0f, 0, to, 0, 0}};
    drawColouredLines(v, 2, VertexBuffer::LINE_STRIP);
}

} // namespace

void drawDebugLineStrip(const Vertex* vertices, int32_t count)
{
    drawColouredLines(vertices, count, VertexBuffer::LINE_STRIP);
}

// ---------------------------------------------------------------------------------------------

BezierSegment::BezierSegment(const V3& a, const V3& ca, const V3& b, const V3& cb) : p0(a), c0(ca), p1(b), c1(cb)
{
    // The length and the heading table have to match the control values from the start, since
    // appendSegment adds the length to the path's total straight away.
    recompute();
}

V3 BezierSegment::pointAt(float t) const
{
    return bezierInterpolate(p0, c0, p1, c1, t);
}

// Has to run after any change to p0, c0, p1 or c1: length and angles are derived from them and are
// not refreshed by the queries.
void BezierSegment::recompute()
{
    length = 0.0f;
    angles.assign(8, 0.0f);
    V3 prev = p0;
    // Seven samples at t = 0, 1/7 up to 6/7. The first adds no length because prev is still p0;
    // the next six points, counting p1 after the loop, would leave one short, so the chord from
    // 6/7 to p1 completes the seven.
    for (int i = 0; i < 7; ++i) {
        float t = static_cast<float>(i) / 7.0f;
        V3 p = pointAt(t);
        // The heading is a forward difference over a step of 1/128. The last sample is at 6/7,
        // about 0.857, so the step stays inside the segment.
        V3 q = pointAt(t + 0.0078125f);
        angles[static_cast<size_t>(i)] = std::atan2(q.y - p.y, q.x - p.x);
        length += distanceBetween(p, prev);
        prev = p;
    }
    // At t = 1 there is no room for a forward step, so the heading comes from the end tangent. A
    // zero tangent has no direction, and then the last chord stands in for it.
    if (c1.x != 0.0f || c1.y != 0.0f || c1.z != 0.0f)
        angles[7] = std::atan2(c1.y, c1.x);
    else
        angles[7] = std::atan2(p1.y - prev.y, p1.x - prev.x);
    length += distanceBetween(p1, prev);
}

// Example: t = 0.5 gives scaledT = 3.5, so entries 3 and 4 are blended half and half.
float BezierSegment::angleAt(float t) const
{
    t = std::clamp(t, 0.0f, 1.0f);
    float scaledT = 7.0f * t;
    int k = static_cast<int>(scaledT);
    // At t = 1 there is no following entry to blend with; reading k + 1 would run past the eight
    // entries.
    if (k >= 7) return angles[7];
    float f = std::fmod(scaledT, 1.0f);
    float a = reduceAngle(angles[static_cast<size_t>(k)]);
    float b = reduceAngle(angles[static_cast<size_t>(k) + 1]);
    // Moves a by a turn when the two headings lie more than half a turn apart. With a = 6.2 and b
    // = 0.1, a becomes about -0.08 and the blend passes through 0 instead of sweeping back through
    // pi.
    if (b - a > PI_FLOAT)
        a += TWO_PI_FLOAT;
    else if (a - b > PI_FLOAT)
        a -= TWO_PI_FLOAT;
    return a + (b - a) * f;
}

void BezierSegment::render()
{
    Vertex curve[32];
    // Dividing by 31 makes the last of the 32 points fall exactly on t = 1, so the drawn curve
    // reaches p1.
    for (int i = 0; i < 32; ++i) {
        V3 p = pointAt(static_cast<float>(i) / 31.0f);
        curve[i] = Vertex{p.x, p.y, 0, 0xffff0000u, 0, 0};
    }
    drawColouredLines(curve, 32, VertexBuffer::LINE_STRIP);
    // Two separate lines, one per end. Both tangents are drawn forward from their vertex, although
    // the curve's second inner control point lies at p1 - c1, behind the end.
    const Vertex handles[4] = {{p0.x, p0.y, 0, 0xff004000u, 0, 0},
                               {p0.x + c0.x, p0.y + c0.y, 0, 0xff00ff00u, 0, 0},
                               {p1.x, p1.y, 0, 0xff004000u, 0, 0},
                               {p1.x + c1.x, p1.y + c1.y, 0, 0xff00ff00u, 0, 0}};
    drawColouredLines(handles, 4, VertexBuffer::LINE_LIST);
    // The marker runs through the segment once in eight seconds, evenly in t and not in distance.
    // The remainder is taken in double before narrowing, so a long running clock does not make it
    // jerk.
    float t = static_cast<float>(std::fmod(clockSeconds() / 8.0, 1.0));
    drawMarker(pointAt(t), angleAt(t), 0xff004000u, 0xff00ff00u);
    // The segment's start, marked with the editor's vertex symbol.
    ZeqBase* found = zeq && zeq->pResourceManager ? zeq->pResourceManager->find(false, u"editor_symbols:5") : nullptr;
    if (auto* symbol = dynamic_cast<Skin*>(found)) {
        Renderable mark;
        const V3 start = pointAt(0.0f);
        mark.setPlacement(symbol, &start, nullptr, nullptr, nullptr, nullptr);
        mark.color = 0x8080ff00u;
        mark.bSkipVisibility = true;
        mark.updateXform();
        mark.render();
        // The skin was looked up in the resource manager, so the local renderable lets go of it
        // before its own destructor runs.
        mark.pSkin = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------

BezierPath::~BezierPath()
{
    // The segments are allocated with new and handed to the container, which is emptied here.
    segments.deleteChildren();
}

// The style is not touched: a path that is cleared and refilled is still evaluated the way it was
// before.
void BezierPath::clear()
{
    segments.deleteChildren();
    totalLength = 0.0f;
    bLooping = false;
    hasPendingVertex = false;
    pendingPosition = V3();
    pendingTangent = V3();
}

// The container takes over the segment. The total is only added to here, which holds because the
// new segment goes at the end and changes no other length.
void BezierPath::appendSegment(BezierSegment* segment)
{
    segments.addChild(segment);
    totalLength += segment->length;
}

void BezierPath::addVertex(const V3& position, const V3& tangent)
{
    // Example: adding A, B and C keeps A, then builds A-B from the kept vertex, then builds B-C
    // from the end of A-B.
    if (hasPendingVertex) {
        hasPendingVertex = false;
        appendSegment(new BezierSegment(pendingPosition, pendingTangent, position, tangent));
    } else if (isEmpty()) {
        pendingPosition = position;
        pendingTangent = tangent;
        hasPendingVertex = true;
    } else {
        BezierSegment* last = lastSegment();
        // Copying the end and tangent of the last segment makes the join continuous in position
        // and heading. setVertex later keeps both copies equal.
        appendSegment(new BezierSegment(last->p1, last->c1, position, tangent));
    }
}

void BezierPath::insertFirstVertex(const V3& position, const V3& tangent)
{
    if (hasPendingVertex) {
        hasPendingVertex = false;
        // The kept vertex becomes the end of the new segment, not its start, because the new
        // vertex goes in front of it.
        appendSegment(new BezierSegment(position, tangent, pendingPosition, pendingTangent));
    } else if (isEmpty()) {
        addVertex(position, tangent);
    } else {
        BezierSegment* first = firstSegment();
        segments.addChildFront(new BezierSegment(position, tangent, first->p0, first->c0));
        totalLength = 0.0f;
        for (BezierSegment* s = firstSegment(); s; s = static_cast<BezierSegment*>(s->next))
            totalLength += s->length;
    }
}

// A path of n segments has n + 1 vertices. Index i below n is the start of segment i, and n or
// more gives the end of the last one; a negative index gives the first vertex. Without a segment
// the outputs are left as they were.
void BezierPath::getVertex(int32_t index, V3* position, V3* tangent) const
{
    const int32_t n = segmentCount();
    BezierSegment* segment = firstSegment();
    if (!segment) return;
    if (index < n) {
        for (int32_t i = 0; i < index && segment->next; ++i)
            segment = static_cast<BezierSegment*>(segment->next);
        if (position) *position = segment->p0;
        if (tangent) *tangent = segment->c0;
        return;
    }
    segment = lastSegment();
    if (position) *position = segment->p1;
    if (tangent) *tangent = segment->c1;
}

void BezierPath::setVertex(int32_t index, const V3& position, const V3& tangent)
{
    const int32_t n = segmentCount();
    BezierSegment* segment = firstSegment();
    if (!segment) return;
    if (index < n) {
        for (int32_t i = 0; i < index && segment->next; ++i)
            segment = static_cast<BezierSegment*>(segment->next);
        segment->p0 = position;
        segment->c0 = tangent;
        segment->recompute();
        // An inner vertex is stored twice, as the start of its segment and the end of the one
        // before. Both copies have to move together, or the curve would break apart at the join.
        // The first segment has no partner, even on a looping path.
        if (auto* previous = static_cast<BezierSegment*>(segment->prev); previous && segment != firstSegment()) {
            previous->p1 = position;
            previous->c1 = tangent;
            previous->recompute();
        }
    } else {
        segment = lastSegment();
        segment->p1 = position;
        segment->c1 = tangent;
        segment->recompute();
    }
    // One or two lengths have changed, so the total is summed afresh.
    totalLength = 0.0f;
    for (BezierSegment* s = firstSegment(); s; s = static_cast<BezierSegment*>(s->next))
        totalLength += s->length;
}

float BezierPath::placeDistance(float distance) const
{
    // fmod keeps the sign of the distance. The evaluators therefore lift a negative distance by
    // one length before they call findSegment.
    if (bLooping) return std::fmod(distance, totalLength);
    return std::clamp(distance, 0.0f, totalLength);
}

BezierSegment* BezierPath::findSegment(float distance, float* t) const
{
    // A path without length is all at its start.
    if (!(totalLength > 0.0f)) {
        if (t) *t = 0.0f;
        return firstSegment();
    }
    const float d = placeDistance(distance);
    float s = 0.0f;
    // Example with lengths 100 and 50 and distance 120: the sum passes 120 at 150, so the second
    // segment is chosen with t = 1 - 30 / 50 = 0.4. A distance of exactly 100 gives the second
    // segment at t = 0, because the comparison is strict. Segments without length are stepped
    // over, which also keeps the division valid.
    for (BezierSegment* segment = firstSegment(); segment; segment = static_cast<BezierSegment*>(segment->next)) {
        s += segment->length;
        if (s > d && segment->length > 0.0f) {
            if (t) *t = 1.0f - (s - d) / segment->length;
            return segment;
        }
    }
    // Reached at the very end of an open path, and also when a received total is a little longer
    // than the sum of the rebuilt segments.
    if (t) *t = 1.0f;
    return lastSegment();
}

// The path must hold a segment. On a looping path the two extrapolation flags have no effect; on
// an open one without them, findSegment holds the distance at the nearer end.
V3 BezierPath::evaluate(float distance, float* angle, bool extrapolateBefore, bool extrapolateAfter) const
{
    ZEQ_ASSERT_TEXT(!isEmpty(), "!segments.isEmpty()");
    float d = distance;
    if (bLooping) {
        if (totalLength > 0.0f) {
            // Example with length 100: distance -30 leaves -30 after fmod and becomes 70, so
            // travelling backwards past the start comes in again from the end.
            d = std::fmod(distance, totalLength);
            if (distance < 0.0f) d += totalLength;
        } else {
            d = 0.0f;
        }
    } else if (extrapolateBefore && distance < 0.0f) {
        BezierSegment* first = firstSegment();
        float theta = first->angleAt(0.0f);
        if (angle) *angle = theta;
        // The distance is negative here, so the point lies behind the start on the straight line
        // of the starting heading.
        return add(first->pointAt(0.0f), V3(distance * std::cos(theta), distance * std::sin(theta), 0.0f));
    } else if (extrapolateAfter && distance > totalLength) {
        BezierSegment* last = lastSegment();
        float theta = last->angleAt(1.0f);
        if (angle) *angle = theta;
        float beyond = distance - totalLength;
        // Continues straight on from the end: on a path of length 100 ending with heading 0,
        // distance 130 lies 30 units further along x.
        return add(last->pointAt(1.0f), V3(beyond * std::cos(theta), beyond * std::sin(theta), 0.0f));
    }
    float t = 0.0f;
    BezierSegment* segment = findSegment(d, &t);
    if (angle) *angle = segment->angleAt(t);
    return segment->pointAt(t);
}

// Walks the straight line between a segment's vertices. The heading is that line's, so it jumps at
// a vertex. Distances are still measured with the curves' lengths, which keeps the three styles in
// step along the same path.
V3 BezierPath::evaluateLinear(float distance, float* angle) const
{
    ZEQ_ASSERT_TEXT(!isEmpty(), "!segments.isEmpty()");
    float d = distance;
    if (bLooping && totalLength > 0.0f) {
        d = std::fmod(distance, totalLength);
        if (distance < 0.0f) d += totalLength;
    }
    float t = 0.0f;
    BezierSegment* segment = findSegment(d, &t);
    if (angle) *angle = std::atan2(segment->p1.y - segment->p0.y, segment->p1.x - segment->p0.x);
    return add(segment->p0, scaled(sub(segment->p1, segment->p0), t));
}

// Position on the straight line as in evaluateLinear, but the heading of the curve, so it turns
// gradually along the segment.
V3 BezierPath::evaluateMixed(float distance, float* angle) const
{
    ZEQ_ASSERT_TEXT(!isEmpty(), "!segments.isEmpty()");
    float d = distance;
    if (bLooping && totalLength > 0.0f) {
        d = std::fmod(distance, totalLength);
        if (distance < 0.0f) d += totalLength;
    }
    float t = 0.0f;
    BezierSegment* segment = findSegment(d, &t);
    if (angle) *angle = segment->angleAt(t);
    return add(segment->p0, scaled(sub(segment->p1, segment->p0), t));
}

V3 BezierPath::evaluateStyle(float distance, float* angle) const
{
    switch (style) {
    case STYLE_CUBIC:
        // No extrapolation, so this style stops at the ends of an open path as the other two do.
        return evaluate(distance, angle, false, false);
    case STYLE_LINEAR:
        return evaluateLinear(distance, angle);
    case STYLE_MIXED:
        return evaluateMixed(distance, angle);
    default:
        ZEQ_ERROR(u"Should not be here.");
    }
}

// The style and a kept vertex are not sent; the reader keeps its own style. The writes here and
// the reads below have to stay in the same order.
void BezierPath::netSerializeState(Packet& packet)
{
    if (packet.isWriting()) {
        packet.doBool(bLooping);
        packet.doFloat16(totalLength);
        int32_t n = segmentCount();
        packet.doVarInt(n);
        for (BezierSegment* s = firstSegment(); s; s = static_cast<BezierSegment*>(s->next)) {
            // Only the first segment sends its start, since each later one starts where the one
            // before ended. Three segments cost 8 + 3 * 8 = 32 bytes of vertices.
            if (s == firstSegment()) {
                packet.doFloat16(s->p0.x);
                packet.doFloat16(s->p0.y);
                packet.doFloat16(s->c0.x);
                packet.doFloat16(s->c0.y);
            }
            packet.doFloat16(s->p1.x);
            packet.doFloat16(s->p1.y);
            packet.doFloat16(s->c1.x);
            packet.doFloat16(s->c1.y);
        }
        return;
    }

    bool looping = false;
    float length = 0.0f;
    int32_t n = 0;
    packet.doBool(looping);
    packet.doFloat16(length);
    packet.doVarInt(n);
    // Every segment costs eight bytes after the first vertex's eight: a count the data cannot
    // hold is damaged data, refused before anything is built.
    if (packet.hasReadError() || n < 0 ||
        (n > 0 && static_cast<int64_t>(n) + 1 > packet.remaining() / WIRE_VERTEX_BYTES)) {
        packet.setReadError();
        return;
    }
    // The segments are built aside, so that a form which turns out unreadable can be dropped with
    // the present path untouched.
    std::vector<BezierSegment*> received;
    received.reserve(static_cast<size_t>(n));
    V3 p0, c0;
    if (n > 0) {
        packet.doFloat16(p0.x);
        packet.doFloat16(p0.y);
        packet.doFloat16(c0.x);
        packet.doFloat16(c0.y);
    }
    for (int32_t i = 0; i < n; ++i) {
        V3 p1, c1;
        packet.doFloat16(p1.x);
        packet.doFloat16(p1.y);
        packet.doFloat16(c1.x);
        packet.doFloat16(c1.y);
        received.push_back(new BezierSegment(p0, c0, p1, c1));
        // The end just read is the start of the next segment, which undoes the saving made by the
        // writer.
        p0 = p1;
        c0 = c1;
    }
    if (packet.hasReadError()) {
        for (BezierSegment* s : received)
            delete s;
        return;
    }
    segments.deleteChildren();
    for (BezierSegment* s : received)
        segments.addChild(s);
    bLooping = looping;
    // The total is taken as sent, not summed from the rebuilt segments, so the two can differ
    // slightly by the 16-bit rounding.
    totalLength = length;
    hasPendingVertex = false;
}

void BezierPath::render()
{
    for (ChildIterator it(&segments, ITERATE_DELETE_DEAD); !it.bDone; it.next())
        it.get<BezierSegment>()->render();
    if (isEmpty()) return;
    float t = 0.0f;
    // A second marker travels the whole path at 64 units per second. It goes round a looping path
    // and comes to rest at the end of an open one.
    BezierSegment* segment = findSegment(static_cast<float>(clockSeconds() * 64.0), &t);
    drawMarker(segment->pointAt(t), segment->angleAt(t), 0xff004040u, 0xff00ffffu);
}
