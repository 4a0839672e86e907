// The game's runtime curve: a chain of cubic Bezier segments queried by the distance travelled
// along it, giving a point and, on request, the heading there. Shots, navigation commands, path
// runners and effects embed one and send it inside their own replicated state.
//
// Wire form (inside the owner's state):
//   bit      bLooping
//   float16  totalLength (the sender's; the reader keeps it as received)
//   varint   segment count N
//   N > 0:   float16 x4  first segment's p0.x, p0.y, c0.x, c0.y
//   N times: float16 x4  the segment's p1.x, p1.y, c1.x, c1.y
// z is never sent: the writer zeroes the z of what it writes in its own segments, the reader sets 0.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/V3.h"
#include "engine/media/graphics/Vertex.h"

#include <cstdint>
#include <vector>

// The debug views' line strip of coloured vertices, drawn with the identity world transform.
void drawDebugLineStrip(const Vertex* vertices, int32_t count);

class BezierSegment : public ZeqBase
{
public:
    // Not registered: `getClass` answers the record of ZeqBase.
    BezierSegment(const V3& p0, const V3& c0, const V3& p1, const V3& c1);

    void render() override;

    // The cubic with control points p0, p0 + c0, p1 - c1, p1 (t clamped to [0, 1]).
    V3 pointAt(float t) const;
    // Measures the length by seven chords and tabulates the eight headings.
    void recompute();
    // The heading at t, blended from the table the shorter way round (not reduced again).
    float angleAt(float t) const;

    float length = 0.0f;
    V3 p0;
    V3 c0;
    V3 p1;
    V3 c1;
    std::vector<float> angles;
};

class BezierPath : public ZeqBase
{
public:
    // Evaluation styles (`style`).
    enum Style : int32_t { STYLE_CUBIC = 0, STYLE_LINEAR = 1, STYLE_MIXED = 2 };

    // Not registered: `getClass` answers the record of ZeqBase.
    BezierPath() = default;
    ~BezierPath() override;

    void render() override;
    // The wire form above, both ways. Reading replaces the segments, and only once the whole form
    // has been read: a count that the data cannot hold, or an unreadable form, sets the packet's
    // read error and leaves the path as it was.
    void netSerializeState(Packet& packet) override;

    // The first call only keeps the vertex; each later one adds a segment from the previous vertex.
    void addVertex(const V3& position, const V3& tangent);
    // A vertex in front of the first: a segment from it to the first vertex (or the kept one), or
    // the kept vertex itself on an empty path.
    void insertFirstVertex(const V3& position, const V3& tangent);
    // Vertex `index` (clamped to the path); each output written when not null. Needs a segment.
    void getVertex(int32_t index, V3* position, V3* tangent) const;
    // Moves vertex `index` and recomputes the segments sharing it and the total length.
    void setVertex(int32_t index, const V3& position, const V3& tangent);
    // Back to an empty path (no segments, length 0, not looping, no pending vertex).
    void clear();

    V3 evaluate(float distance, float* angle, bool extrapolateBefore, bool extrapolateAfter) const;
    V3 evaluateLinear(float distance, float* angle) const;
    V3 evaluateMixed(float distance, float* angle) const;
    V3 evaluateStyle(float distance, float* angle) const;
    // The segment at a distance and the local parameter there. A path without length (as built, or
    // as received) is all at its start: the first segment at t = 0.
    BezierSegment* findSegment(float distance, float* t) const;

    int32_t segmentCount() const { return segments.countChildren(); }
    bool isEmpty() const { return segments.firstChild == nullptr; }
    BezierSegment* firstSegment() const { return static_cast<BezierSegment*>(segments.firstChild); }
    BezierSegment* lastSegment() const { return static_cast<BezierSegment*>(segments.lastChild); }

    float totalLength = 0.0f;
    int32_t style = STYLE_CUBIC;
    ZeqBase segments;
    bool bLooping = false;
    bool hasPendingVertex = false;
    V3 pendingPosition;
    V3 pendingTangent;

private:
    // The distance brought onto the path: wrapped when looping, clamped when open; for a path with length.
    float placeDistance(float distance) const;
    void appendSegment(BezierSegment* segment);
};
