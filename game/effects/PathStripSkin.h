// Ribbons of one source frame laid along a curve: the path strip between two distances of a
// path (swarm shots, the crazy beam), which may bulge in the middle and grow in at its start, and
// the fixed eight-column strip along a level curve, which can be hit-tested along its length.
// Both follow any curve that answers a point and heading at a distance (MeshPath).
#pragma once

#include "engine/media/images/Quad.h"

class MeshPath;

class PathStripSkin : public Quad
{
public:
    // At least two columns; vertex 2i is column i's left edge, 2i + 1 its right edge.
    explicit PathStripSkin(int columns);

    // The source's texture and rectangle; every column white, v from the top on the left edge.
    void setSourceSkin(Quad* source);
    // Column i at s = i / (columns − 1) lies at distance from + s (to − from), kept within
    // [minDistance, maxDistance]; positions are relative to the first column's point.
    void layoutAlongPath(float from, float to, float minDistance, float maxDistance);
    // The right edge of the last column.
    V3 getCenter() override;

    bool uByLength = false;
    float widthScale = 1.0f;
    float bulge = 0.0f;
    float split = 0.5f; // share of the width on the left of the path
    float uOffset = 0.0f;
    float taper = 0.0f;
    const MeshPath* path = nullptr; // not owned
    Quad* source = nullptr;         // not owned
    int columns;
};

class CurveStripSkin : public Quad
{
public:
    static constexpr int COLUMNS = 8;

    // Laid out at once (nothing shows until a source is set).
    explicit CurveStripSkin(const MeshPath* path);

    // u runs backwards along the curve, or once per source width with uByLength; then rebuilds.
    void setSourceSkin(Quad* source);
    // Lays the columns along the curve and sizes the skin to hold them.
    void rebuild();
    // Inside the size, and closer than half the strip's width to a column's middle.
    bool isPointInside(float x, float y) override;

    const MeshPath* path; // not owned
    Quad* source = nullptr;
    int columns = COLUMNS;
    bool uByLength = false;
    float widthScale = 1.0f;
    float bulge = 0.0f;
    float split = 0.5f;
};
