// A level curve: a chain of cubic segments through vertices placed in the level editor, kept in
// the level's curve list for as long as the level is loaded. Placements ask it for a point and a
// heading at a distance along it, or copy it into a runtime BezierPath (fillBezierPath) in level
// or local coordinates; the effect skins follow it as a MeshPath.
//
// Its record after EditorObject's: "bLooping", "totalLength", "style" (0 cubic, 1 chords, 2 mixed),
// then the two lists "vertices" and "segments", each an embedded object whose children follow as
// records. Segment k joins vertex k and vertex k + 1; a looping curve has one more, last to first.
#pragma once

#include "engine/core/object/ZeqBase.h"
#include "engine/media/graphics/Vertex.h"
#include "game/effects/MeshSkin.h"
#include "game/level/model/A99Object.h"

#include <cstdint>
#include <vector>

class BezierPath;
class EditorBezierSegment;
class EditorBezierVertex;

class EditorBezierPath : public A99Object, public MeshPath
{
    ZEQ_DECLARE_CLASS();

public:
    // The editing view files the class in the level's bezierList.
    void setHomeList(EditorLevel* level) override;
    enum Style : int32_t { STYLE_SMOOTH = 0, STYLE_LINEAR = 1, STYLE_MIXED = 2, STYLE_COUNT = 3 };
    // Points of the debug view's line list per segment.
    static constexpr int32_t DRAW_POINTS_PER_SEGMENT = 32;

    EditorBezierPath();
    ~EditorBezierPath() override;

    // In the editing view or with the editor-view debug bit: the vertices, their handles and
    // every second piece of the curve (a line list), in its style.
    void render() override;
    // Measures the curve once its segments have measured themselves.
    void netPostReplicateTree() override;
    // The transform, then totalLength as the sum of the segment lengths.
    void refresh() override;
    void addPropertiesTo(PropertyContainer* container) override;

    // Appends this curve to a runtime path: each vertex as it is (bLocal), or taken through this
    // object's transform into the level and from there into the play world, its handle the
    // difference of the two world points, in level units. A looping curve repeats the target's
    // first vertex and makes the target loop. `index` is the caller's spawn sequence, which only
    // curve families use.
    virtual void fillBezierPath(int32_t* index, BezierPath* target, bool bLocal);

    // The point on the cubic curve at an arc-length distance, and the heading there when asked.
    // A looping curve wraps the distance both ways; an open one holds its ends unless asked to
    // carry on along the end heading. A curve without segments gives its origin (logged once);
    // a looping curve without length gives its first vertex, heading 0.
    V3 evaluate(float distance, float* angle, bool extrapolateStart, bool extrapolateEnd) const;
    // The point on the straight chord of the segment that holds the distance, at the segment's
    // arc-length fraction; both give the same point.
    V3 evaluateLinear(float distance) const;
    V3 evaluateMixed(float distance) const;
    // By `style`: the smooth curve without angle or extrapolation, or the chords.
    V3 evaluateStyle(float distance) const;
    // The segment that holds a distance and the fraction t within it: the first segment whose
    // running sum of lengths exceeds the distance, else the last at t = 1. Null without segments.
    EditorBezierSegment* findSegment(float distance, float* t) const;

    // MeshPath: the smooth curve, carried on beyond both ends.
    V3 pointAt(float distance, float& heading) const override;
    float length() const override { return totalLength; }

    // Editing: a vertex at a local position, its handle and the previous one's a third of the
    // chord between them; closing the loop; taking the last vertex away (never below 2).
    void appendVertex(const V3& localPosition);
    void closeLoop();
    void deleteLastVertex();
    // The vertex (or handle end) nearest to a local point, or none.
    EditorBezierVertex* findNearestVertex(const V3& localPoint) const;
    EditorBezierVertex* findNearestHandle(const V3& localPoint) const;
    // The nearest vertex to the pointer, or the nearest handle's end.
    void dragNearestVertex();
    void dragNearestHandle();
    // Every vertex onto y = 0, each handle a quarter of the way to the next vertex (the last one's
    // a quarter of the last step).
    void flatten();
    // In the editing view: A appends at the pointer, C closes the loop, D takes the last vertex
    // away, L flattens; M and N held drag the nearest vertex or handle. No modifier may be held.
    bool onEvent(ObjectEvent* event) override;

    int32_t vertexCount() const;
    int32_t segmentCount() const;
    EditorBezierVertex* firstVertex() const;
    EditorBezierSegment* firstSegment() const;
    EditorBezierSegment* lastSegment() const;
    // The next record of a list after `record` (or the first with null), passing over anything
    // else a damaged list may hold.
    EditorBezierVertex* nextVertex(const EditorBezierVertex* record) const;
    EditorBezierSegment* nextSegment(const EditorBezierSegment* record) const;

    bool bLooping = false;
    float totalLength = 0.0f;
    int32_t style = STYLE_SMOOTH;
    ZeqBase vertices;
    ZeqBase segments;

protected:
    // A curve's point and handle appended to the target, as fillBezierPath describes.
    void appendToTarget(BezierPath* target, const V3& position, const V3& tangent, bool bLocal);
    // The target's first vertex again, and the loop flag.
    static void closeTarget(BezierPath* target);
    // The debug view of this curve's own vertices and segments; the edited curve flickers in a
    // new colour every frame and labels the point nearest to the pointer.
    void drawCurve();
    // The label "a=…, l=…" at the point of the drawn strip nearest to the pointer.
    void drawNearestPointLabel(const std::vector<V3>& strip);
    // Points of the level drawn as lines in their own colours, with the identity transform.
    static void drawLines(const std::vector<Vertex>& points, int kind);

private:
    // The origin, logged once for this curve.
    V3 originWithoutSegments(const char16_t* function) const;
    mutable bool bLoggedNoSegments = false;
};
