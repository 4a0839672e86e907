// The two records a level curve is made of: its vertices (a point and a handle, in the curve's
// local space) and the cubic segments between two of them. A segment measures itself by 32
// samples when it is read and whenever one of its vertices announces a change.
//
// A vertex's record is "vertex" {x, y} then "tangent" {x, y}: depths are not stored. A
// segment's is its two vertices "v1", "v2" and the curve that owns it, "pPath".
#pragma once

#include "engine/core/object/ObjectRef.h"
#include "engine/core/object/ZeqBase.h"
#include "engine/core/text/V3.h"

class EditorBezierPath;

class EditorBezierVertex : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    void addPropertiesTo(PropertyContainer* container) override;

    V3 vertex;
    // The curve leaves towards vertex + tangent and arrives from vertex - tangent.
    V3 tangent;
};

class EditorBezierSegment : public ZeqBase
{
    ZEQ_DECLARE_CLASS();

public:
    // Samples along the segment that its length is measured by.
    static constexpr int32_t LENGTH_SAMPLES = 32;
    // How far ahead of t the heading's chord reaches.
    static constexpr float HEADING_STEP = 1.0f / 128.0f;

    EditorBezierSegment();

    // A vertex of the segment announcing a change makes it measure itself again.
    bool onEvent(ObjectEvent* event) override;
    void netPostReplicate() override;
    void addPropertiesTo(PropertyContainer* container) override;

    void setVertices(EditorBezierVertex* start, EditorBezierVertex* end);

    // De Casteljau on the four control points, t clamped to [0, 1].
    V3 getPoint(float t) const;
    // atan2 of the travel direction at t; the end vertex's tangent once t + 1/128 reaches 1.
    float getAngle(float t) const;
    // The straight chord between the two vertex positions, t clamped to [0, 1].
    V3 lerp(float t) const;
    void calcLength();

    EditorBezierVertex* start() const { return v1.as<EditorBezierVertex>(); }
    EditorBezierVertex* end() const { return v2.as<EditorBezierVertex>(); }

    ObjectRef v1{this};
    ObjectRef v2{this};
    EditorBezierPath* pPath = nullptr;
    float length = 0.0f;

private:
    // A vertex the segment lost stands at the origin with no handle.
    V3 startPoint() const;
    V3 endPoint() const;
    V3 startTangent() const;
    V3 endTangent() const;
};
