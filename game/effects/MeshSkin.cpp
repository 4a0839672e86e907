// The deformable mesh skin.
#include "game/effects/MeshSkin.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/media/images/Quad.h"

#include <algorithm>
#include <cmath>

namespace
{
// Bends a flat grid of knots into shapes and turns it into triangle strips. After init, a texture
// mapping sets the rest size, which the later steps divide by or scale with. The shaping methods
// then change per-column thickness and offset, and these have no visible effect until a layout
// reads them to place the knots. Waves and ripples move the placed knots, and updateVertexBuffer
// copies the result to the buffer that render draws. deformPoint and undeformPoint convert between
// the rest rectangle and the current knots, so their answers change with each layout or
// deformation.
constexpr float PI = 3.14159265358979f;

V3 add(const V3& a, const V3& b)
{
    return V3(a.x + b.x, a.y + b.y, a.z + b.z);
}
V3 sub(const V3& a, const V3& b)
{
    return V3(a.x - b.x, a.y - b.y, a.z - b.z);
}
V3 mul(const V3& a, float s)
{
    return V3(a.x * s, a.y * s, a.z * s);
}
float dot(const V3& a, const V3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 position(const Vertex& k)
{
    return V3(k.x, k.y, k.z);
}
float lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}
// Blends each byte by itself so that no channel carries into the next, and drops the fraction:
// 0x00 to 0xFF at 0.5 gives 127. A t outside 0 to 1 could leave the byte range and wrap.
uint32_t lerpColour(uint32_t a, uint32_t b, float t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = float((a >> shift) & 0xFFu), cb = float((b >> shift) & 0xFFu);
        out |= (uint32_t(int(lerp(ca, cb, t))) & 0xFFu) << shift;
    }
    return out;
}
} // namespace

// At least two knots each way are needed because fractions along the grid divide by lastColumn and
// lastRow. New counts also blank the texture coordinates, so the mapping has to be set again
// afterwards.
void MeshSkin::init(int knotsX, int knotsY)
{
    ZEQ_ASSERT_TEXT(knotsX >= 2 && knotsY >= 2, "_knotsX>=2 && _knotsY>=2");
    if (knotsX != _knotsX || knotsY != _knotsY) {
        knots.clear();
        // A frozen copy of the old size must not survive, since unfreezeGrid copies its whole
        // length into knots.
        frozenGrid.clear();
        thicknessTop.clear();
        thicknessBottom.clear();
        columnOffset.clear();
        spine.clear();
        pathPoints.clear();
        pathHeadings.clear();
        _knotsX = knotsX;
        _knotsY = knotsY;
        lastColumn = knotsX - 1;
        lastRow = knotsY - 1;
        // Inner rows are stored twice, once for the band above and once for the band below: 4 × 3
        // knots need 4 × 2 × 2 = 16 vertices.
        vertexBuffer.setNumVertices(knotsX * (knotsY - 1) * 2);
        knots.assign(size_t(knotsX) * size_t(knotsY), Vertex{});
        thicknessTop.resize(size_t(knotsX));
        thicknessBottom.resize(size_t(knotsX));
        columnOffset.resize(size_t(knotsX));
        spine.assign(size_t(knotsX), V3());
        pathPoints.assign(size_t(knotsX), V3());
        pathHeadings.assign(size_t(knotsX), 0.0f);
    }
    std::fill(thicknessTop.begin(), thicknessTop.end(), 1.0f);
    std::fill(thicknessBottom.begin(), thicknessBottom.end(), 1.0f);
    std::fill(columnOffset.begin(), columnOffset.end(), 0.0f);
}

// Spreads the two ranges evenly over the grid. With uAlongRows, u changes from row to row and v
// from column to column, which turns the image a quarter.
void MeshSkin::setAllUV(float uStart, float uEnd, float vStart, float vEnd, bool uAlongRows)
{
    for (int r = 0; r < _knotsY; ++r) {
        const float fr = float(r) / float(lastRow);
        for (int c = 0; c < _knotsX; ++c) {
            const float fc = float(c) / float(lastColumn);
            Vertex& k = knot(c, r);
            k.u = lerp(uStart, uEnd, uAlongRows ? fr : fc);
            k.v = lerp(vStart, vEnd, uAlongRows ? fc : fr);
            k.color = 0xFFFFFFFFu;
        }
    }
}

// A flip swaps the stored range ends, so setTextureTiling can later tell the direction from their
// order. Turning by 90 degrees swaps the rest sizes as well, and row 0 then gets u1.
void MeshSkin::setSourceQuad(Quad* quad, bool flipU, bool flipV, bool rotate90)
{
    texture = quad->texture;
    u0 = quad->uv.uLeft;
    v0 = quad->uv.vTop;
    u1 = quad->uv.uRight;
    v1 = quad->uv.vBottom;
    restWidth = rotate90 ? quad->height : quad->width;
    restHeight = rotate90 ? quad->width : quad->height;
    if (flipU) std::swap(u0, u1);
    if (flipV) std::swap(v0, v1);
    if (rotate90)
        setAllUV(u1, u0, v0, v1, true);
    else
        setAllUV(u0, u1, v0, v1, false);
}

void MeshSkin::setPlainSize(float w, float h)
{
    texture = nullptr;
    u0 = 0.0f;
    v0 = 0.0f;
    u1 = 1.0f;
    v1 = 1.0f;
    restWidth = w;
    restHeight = h;
    setAllUV(0.0f, 1.0f, 0.0f, 1.0f, false);
}

// Reads the stored u0 to v1 without changing them, so the offset is absolute and calls with a
// moving offset do not add up. With swap, u runs down the rows and therefore takes the count and
// offset given for the vertical direction.
void MeshSkin::setTextureTiling(float offsetU, float offsetV, float lengthU, float lengthV, bool swap)
{
    float countU = lengthU / restWidth, countV = lengthV / restHeight;
    if (swap) {
        std::swap(countU, countV);
        std::swap(offsetU, offsetV);
    }
    // One axis: the repeated range, or the current one shifted, each following the direction in
    // which the current range runs.
    auto range = [](float count, float offset, float from, float to, float& start, float& end) {
        // A flipped texture keeps running backwards: a count of 3 with offset 0.25 gives 0.25 to
        // 3.25, or -0.25 to -3.25 when the current range descends.
        const bool bBackwards = from > to;
        if (count > 0.0f) {
            start = bBackwards ? -offset : offset;
            end = bBackwards ? -(offset + count) : offset + count;
        } else {
            const float shift = bBackwards ? -offset : offset;
            start = from + shift;
            end = to + shift;
        }
    };
    float uStart, uEnd, vStart, vEnd;
    range(countU, offsetU, u0, u1, uStart, uEnd);
    range(countV, offsetV, v0, v1, vStart, vEnd);
    if (swap)
        setAllUV(uEnd, uStart, vStart, vEnd, true);
    else
        setAllUV(uStart, uEnd, vStart, vEnd, false);
}

// Row 0 lands on p0 and the last row on p1, with the others evenly between. boundsFromSpine relies
// on this straight column.
void MeshSkin::placeColumn(int column, const V3& p0, const V3& p1)
{
    for (int r = 0; r < _knotsY; ++r) {
        const V3 p = add(p0, mul(sub(p1, p0), float(r) / float(lastRow)));
        Vertex& k = knot(column, r);
        k.x = p.x;
        k.y = p.y;
        k.z = p.z;
    }
}

// A negative size stands for the rest size. The mesh runs from x = 0 to length instead of being
// centred, hence the centre at length / 2. The spine is left as it was.
void MeshSkin::layoutStraight(float length, float w)
{
    if (length < 0.0f) length = restWidth;
    if (w < 0.0f) w = restHeight;
    for (int c = 0; c < _knotsX; ++c) {
        const float x = (float(c) / float(lastColumn) + columnOffset[size_t(c)]) * length;
        placeColumn(c, V3(x, thicknessTop[size_t(c)] * w / 2.0f, 0.0f),
                    V3(x, -thicknessBottom[size_t(c)] * w / 2.0f, 0.0f));
    }
    center = V3(length / 2.0f, 0.0f, 0.0f);
    width = length;
    height = w;
    // The qualified call uses Skin's own anchoring and bypasses the override below, which would
    // send the anchor through the deformed grid.
    Skin::setOriginAnchor(5);
}

// The middle line keeps the length restWidth whatever the angle. A rest width of 100 bent by π/2
// has a radius of about 63.7 and ends near (63.7, 63.7). A negative angle makes the radius
// negative and bends the mesh towards negative y, with row 0 still on the upper side at the start.
void MeshSkin::layoutArc(float angle)
{
    // Near zero the radius would grow without bound, so the mesh is laid out straight.
    if (std::fabs(angle) < 0.001f) {
        layoutStraight(-1.0f, -1.0f);
        return;
    }
    const float radius = restWidth / angle, h = restHeight / 2.0f;
    const V3 pivot(0.0f, radius, 0.0f);
    for (int c = 0; c < _knotsX; ++c) {
        // Subtracting a quarter turn puts the start of the arc at the local origin, directly below
        // the pivot for a positive angle.
        const float theta = (columnOffset[size_t(c)] + float(c) / float(lastColumn)) * angle - PI / 2.0f;
        const V3 dir(std::cos(theta), std::sin(theta), 0.0f);
        placeColumn(c, add(pivot, mul(dir, radius - thicknessTop[size_t(c)] * h)),
                    add(pivot, mul(dir, radius + thicknessBottom[size_t(c)] * h)));
    }
    center = V3();
    width = 2.0f * restWidth + restHeight / 2.0f;
    height = restHeight;
    // Anchor 4 is the middle of the left edge. It is looked up on the deformed grid, so the
    // columns must be placed first.
    setOriginAnchor(4);
}

// Subtracts the first point, so the mesh starts at the local origin and the owner has to supply
// its position. The edges lie a quarter turn to either side of the heading, row 0 on the left.
void MeshSkin::layoutFromPoints(const std::vector<V3>& points, const std::vector<float>& headings)
{
    for (int c = 0; c < _knotsX; ++c) {
        const V3 p = sub(points[size_t(c)], points[0]);
        const float a = headings[size_t(c)] + PI / 2.0f;
        const V3 n(std::cos(a), std::sin(a), 0.0f);
        placeColumn(c, add(p, mul(n, thicknessTop[size_t(c)] * restHeight / 2.0f)),
                    sub(p, mul(n, thicknessBottom[size_t(c)] * restHeight / 2.0f)));
        spine[size_t(c)] = p;
    }
    // Needs both the finished spine and the placed knots.
    boundsFromSpine();
    setOriginAnchor(4);
}

void MeshSkin::layoutAlong(const MeshPath& path, float start, float end, float minimum, float maximum, bool bLimit)
{
    for (int c = 0; c < _knotsX; ++c) {
        // The offset is a fraction of the range, not a distance: 0.1 on a range of 200 moves a
        // column by 20.
        float d = (columnOffset[size_t(c)] + float(c) / float(lastColumn)) * (end - start) + start;
        // Columns past a limit pile up on it. Five columns from 100 to 200 with a maximum of 160
        // stand at 100, 125, 150, 160 and 160.
        if (bLimit) d = std::min(std::max(d, minimum), maximum);
        pathPoints[size_t(c)] = path.pointAt(d, pathHeadings[size_t(c)]);
    }
    layoutFromPoints(pathPoints, pathHeadings);
}

void MeshSkin::layoutAlongPathRange(float start, float end, const MeshPath& path, float minimum, float maximum)
{
    layoutAlong(path, start, end, minimum, maximum, true);
}

void MeshSkin::layoutAlongPath(const MeshPath& path)
{
    // The two zeros are limits that go unused because bLimit is false, so column offsets can reach
    // beyond the path's ends.
    layoutAlong(path, 0.0f, path.length(), 0.0f, 0.0f, false);
}

void MeshSkin::layoutAlongEditorPath(const MeshPath& path)
{
    layoutAlong(path, 0.0f, path.length(), 0.0f, 0.0f, false);
}

// The curve starts at the local origin. Each heading is taken from the point 1/128 further on, and
// endTangent serves as a direction for the last column, where that step would pass the end of the
// curve.
void MeshSkin::layoutAlongCubic(const V3& startTangent, const V3& end, const V3& endTangent)
{
    const V3 start;
    for (int c = 0; c < _knotsX; ++c) {
        const float s = float(c) / float(lastColumn) + columnOffset[size_t(c)];
        pathPoints[size_t(c)] = bezierInterpolate(start, startTangent, end, endTangent, s);
        if (s + 1.0f / 128.0f >= 1.0f) {
            pathHeadings[size_t(c)] = std::atan2(endTangent.y, endTangent.x);
        } else {
            const V3 ahead = bezierInterpolate(start, startTangent, end, endTangent, s + 1.0f / 128.0f);
            pathHeadings[size_t(c)] = std::atan2(ahead.y - pathPoints[size_t(c)].y, ahead.x - pathPoints[size_t(c)].x);
        }
    }
    layoutFromPoints(pathPoints, pathHeadings);
}

// With thickness 1, row 0 lies on radius2 and the last row on radius1: radii 10 and 20 give m = 15
// and k = 5.
void MeshSkin::layoutRing(float radius1, float radius2)
{
    const float m = (radius1 + radius2) / 2.0f, k = (radius2 - radius1) / 2.0f;
    for (int c = 0; c < _knotsX; ++c) {
        // Here the column offset is in radians, unlike in the other layouts. Without offsets the
        // last column falls on the first and closes the ring, yet keeps its own texture
        // coordinates.
        const float a = 2.0f * PI * float(c) / float(lastColumn) + columnOffset[size_t(c)];
        const V3 dir(std::cos(a), std::sin(a), 0.0f);
        placeColumn(c, mul(dir, m + thicknessTop[size_t(c)] * k), mul(dir, m - thicknessBottom[size_t(c)] * k));
    }
    center = V3();
    width = 2.0f * radius2;
    height = 2.0f * radius2;
    Skin::setOriginAnchor(5);
}

// The box is symmetric about the mean of the spine, so it can be larger than the mesh: knots from
// 0 to 100 around a mean of 40 give a width of 120.
void MeshSkin::boundsFromSpine()
{
    V3 mean;
    for (const V3& p : spine)
        mean = add(mean, p);
    mean = mul(mean, 1.0f / float(spine.size()));
    center = mean;
    float halfW = 0.0f, halfH = 0.0f;
    // The outer rows are enough, because the layouts put the inner knots of a column on the line
    // between them.
    for (int row : {0, lastRow}) {
        for (int c = 0; c < _knotsX; ++c) {
            const Vertex& k = knot(c, row);
            halfW = std::max(halfW, std::fabs(k.x - mean.x));
            halfH = std::max(halfH, std::fabs(k.y - mean.y));
        }
    }
    width = 2.0f * halfW;
    height = 2.0f * halfH;
}

// Overwrites earlier profiles and bulges but leaves the column offsets, which init sets back to 0.
void MeshSkin::setUniformThickness(float value)
{
    std::fill(thicknessTop.begin(), thicknessTop.end(), value);
    std::fill(thicknessBottom.begin(), thicknessBottom.end(), value);
}

// Multiplies the current factors, so profiles stack. The sine is 0 at both ends, which keep start
// and end; going from 1 to 0 with a bulge of 0.5, the middle column gets 0.5 × 1.5 = 0.75.
void MeshSkin::applyThicknessProfile(float start, float end, float bulge)
{
    for (int c = 0; c < _knotsX; ++c) {
        const float t = float(c) / float(lastColumn);
        const float f = lerp(start, end, t) * (1.0f + bulge * std::sin(PI * t));
        thicknessTop[size_t(c)] *= f;
        thicknessBottom[size_t(c)] *= f;
    }
}

// A smooth hump that is 0 at the edges of its window and reaches amplitude at the centre. With
// centre 0.5, width 0.4 and amplitude 0.2, the window is 0.3 to 0.7, and a column at 0.4 gets 0.1.
float MeshSkin::raisedCosine(int column, float centre, float w, float amplitude, float fadeInStart, float fadeInEnd,
                             float fadeOutStart, float fadeOutEnd, bool& bInside) const
{
    const float t = float(column) / float(lastColumn);
    const float lo = centre - w / 2.0f, hi = centre + w / 2.0f;
    // A width of 0 or less has no inside, which also keeps the division by hi - lo from being
    // reached.
    bInside = t > lo && t < hi;
    if (!bInside) return 0.0f;
    float u = amplitude * (1.0f - std::cos(2.0f * PI * (t - lo) / (hi - lo))) / 2.0f;
    // The fades go by the column's place on the mesh, not by the hump's, so a travelling hump
    // grows and shrinks on its way. A fadeInEnd of 0 or a fadeOutStart of 1 turns that fade off.
    if (fadeInEnd > 0.0f && t < fadeInEnd) u *= std::clamp((t - fadeInStart) / (fadeInEnd - fadeInStart), 0.0f, 1.0f);
    if (fadeOutStart < 1.0f && t > fadeOutStart)
        u *= 1.0f - std::clamp((t - fadeOutStart) / (fadeOutEnd - fadeOutStart), 0.0f, 1.0f);
    return u;
}

void MeshSkin::addThicknessBulge(float centre, float w, float amplitude, float fadeInStart, float fadeInEnd,
                                 float fadeOutStart, float fadeOutEnd)
{
    for (int c = 0; c < _knotsX; ++c) {
        bool bInside = false;
        const float u =
            raisedCosine(c, centre, w, amplitude, fadeInStart, fadeInEnd, fadeOutStart, fadeOutEnd, bInside);
        if (!bInside) continue;
        thicknessTop[size_t(c)] *= 1.0f + u;
        thicknessBottom[size_t(c)] *= 1.0f + u;
    }
}

// Adds to the offsets where the thickness bulge multiplies, so repeated calls accumulate until
// init clears them. The amplitude is in the offset's unit: a fraction of the length, or radians
// for a ring.
void MeshSkin::addOffsetBulge(float centre, float w, float amplitude, float fadeInStart, float fadeInEnd,
                              float fadeOutStart, float fadeOutEnd)
{
    for (int c = 0; c < _knotsX; ++c) {
        bool bInside = false;
        const float u =
            raisedCosine(c, centre, w, amplitude, fadeInStart, fadeInEnd, fadeOutStart, fadeOutEnd, bInside);
        if (bInside) columnOffset[size_t(c)] += u;
    }
}

// As the phase grows, each knot circles its place, scaled by factors blended from the four
// corners; a corner with factors 0 stays fixed. The movement adds to the current knots and size,
// so an animation has to call unfreezeGrid first each frame or it drifts.
void MeshSkin::applyWave(float phase, float amplitude, float frequencyU, float frequencyV, float topLeftX,
                         float topLeftY, float topRightX, float topRightY, float bottomLeftX, float bottomLeftY,
                         float bottomRightX, float bottomRightY)
{
    for (int r = 0; r < _knotsY; ++r) {
        const float v = float(r) / float(lastRow);
        for (int c = 0; c < _knotsX; ++c) {
            const float u = float(c) / float(lastColumn);
            const float w = phase + u * frequencyU + v * frequencyV;
            const float fx = lerp(lerp(topLeftX, topRightX, u), lerp(bottomLeftX, bottomRightX, u), v);
            const float fy = lerp(lerp(topLeftY, topRightY, u), lerp(bottomLeftY, bottomRightY, u), v);
            Vertex& k = knot(c, r);
            k.x += std::cos(w) * amplitude * fx;
            k.y += std::sin(w) * amplitude * fy;
        }
    }
    // Covers corner factors up to 1 in size.
    width += 2.0f * amplitude;
    height += 2.0f * amplitude;
}

// Distances are measured on the rest rectangle, so centre is a rest position and earlier bending
// does not change the pattern. The shift fades to nothing at radius, which must be above 0. One
// full wave spans 2π × wavelength units.
void MeshSkin::applyRipple(float phase, float amplitude, const V3& centre, float wavelength, float radius, bool outward)
{
    // Raises the cosine from the range -1 to 1 to the range 0 to 2, so that knots are pushed away
    // from the centre and not pulled in. The bounds below grow to match.
    const float lift = outward ? 1.0f : 0.0f;
    for (int r = 0; r < _knotsY; ++r) {
        const float v = float(r) / float(lastRow);
        for (int c = 0; c < _knotsX; ++c) {
            const float u = float(c) / float(lastColumn);
            const V3 q(-restWidth / 2.0f + u * restWidth, restHeight / 2.0f - v * restHeight, 0.0f);
            const V3 rel = sub(q, centre);
            const float d = std::sqrt(dot(rel, rel));
            const float t = std::clamp(d / radius, 0.0f, 1.0f);
            // The centre itself has no direction and stays put, which avoids a division by 0.
            const V3 dir = d > 0.0f ? mul(rel, 1.0f / d) : V3();
            const V3 shift = mul(dir, (std::cos(d / wavelength + phase) + lift) * amplitude * (1.0f - t));
            Vertex& k = knot(c, r);
            k.x += shift.x;
            k.y += shift.y;
            k.z += shift.z;
        }
    }
    width += (1.0f + lift) * 2.0f * amplitude;
    height += (1.0f + lift) * 2.0f * amplitude;
}

// Whole vertices are saved, so colours and texture coordinates set after the freeze are undone by
// unfreezeGrid too. Centre, origin and column shaping are not saved.
void MeshSkin::freezeGrid()
{
    frozenGrid = knots;
    savedWidth = width;
    savedHeight = height;
}

// Needs an earlier freezeGrid with the same knot counts. Call it before the frame's deformations,
// which it would otherwise wipe out.
void MeshSkin::unfreezeGrid()
{
    ZEQ_ASSERT_TEXT(!frozenGrid.empty(), "frozenGrid!=NULL");
    std::copy(frozenGrid.begin(), frozenGrid.end(), knots.begin());
    width = savedWidth;
    height = savedHeight;
}

// Bypasses thickness and offsets and leaves the size, centre and spine untouched, so an owner that
// builds the mesh this way has to see to its bounds itself.
void MeshSkin::setColumn(int column, const V3& rootPoint, uint32_t rootColour, UV rootUV, const V3& leafPoint,
                         uint32_t leafColour, UV leafUV)
{
    for (int r = 0; r < _knotsY; ++r) {
        const float t = float(r) / float(lastRow);
        Vertex& k = knot(column, r);
        k.x = lerp(rootPoint.x, leafPoint.x, t);
        k.y = lerp(rootPoint.y, leafPoint.y, t);
        k.z = lerp(rootPoint.z, leafPoint.z, t);
        k.color = lerpColour(rootColour, leafColour, t);
        k.u = lerp(rootUV.u, leafUV.u, t);
        k.v = lerp(rootUV.v, leafUV.v, t);
    }
}

// The vertex order has to match render, which expects band r to start at r × 2 × _knotsX.
void MeshSkin::updateVertexBuffer()
{
    if (knots.empty() || !vertexBuffer.vertices) return;
    Vertex* out = vertexBuffer.vertices;
    for (int r = 0; r < lastRow; ++r) {
        for (int c = 0; c < _knotsX; ++c) {
            *out++ = knot(c, r);
            *out++ = knot(c, r + 1);
        }
    }
    vertexBuffer.upload();
}

// Anchor 1 is the corner at negative x and y, 5 the centre and 9 the opposite corner; other values
// give the centre too. The result follows the knots of the moment and is not updated when they
// move later.
void MeshSkin::setOriginAnchor(int anchor)
{
    float x = 0.0f, y = 0.0f;
    if (anchor >= 1 && anchor <= 9) {
        const int column = (anchor - 1) % 3, row = (anchor - 1) / 3;
        x = (float(column) - 1.0f) * restWidth / 2.0f;
        y = (float(row) - 1.0f) * restHeight / 2.0f;
    }
    origin = deformPoint(V3(x, y, 0.0f));
}

// Uses the spine written by the path and cubic layouts. With 5 columns, t = 0.6 falls 0.4 of the
// way from point 2 to point 3.
void MeshSkin::setHotspotAlongSpine(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    const float d = 1.0f / float(lastColumn);
    // Capped at the last segment, so t = 1 ends on the final point and does not read past the
    // spine.
    const int k = std::min(_knotsX - 2, std::max(0, int(std::floor(t / d))));
    const V3& a = spine[size_t(k)];
    const V3& b = spine[size_t(k + 1)];
    origin = add(a, mul(sub(b, a), (t - float(k) * d) / d));
}

// Tests the flat rest rectangle, so a point on the bent mesh has to go through undeformPoint
// first. The left and bottom edges count as inside, the right and top ones do not.
bool MeshSkin::isPointInside(float x, float y)
{
    return -restWidth / 2.0f <= x && x < restWidth / 2.0f && -restHeight / 2.0f <= y && y < restHeight / 2.0f;
}

// Draws what updateVertexBuffer copied last, not the current knots. Each band is its own strip:
// with 4 columns, band 1 starts at vertex 8.
void MeshSkin::render(Renderable* owner)
{
    if (knots.empty()) return;
    vertexBuffer.setColor(owner->color, false);
    for (int band = 0; band < lastRow; ++band)
        vertexBuffer.draw(texture, VertexBuffer::TRIANGLE_STRIP, band * 2 * _knotsX, 2 * _knotsX);
}

// Finds the grid cell of the rest point and blends the corners of one of its two triangles. With a
// rest width of 100 and 5 columns, x = 10 gives gx = 2.4: cell 2, 0.4 of the way across.
V3 MeshSkin::deformPoint(const V3& p)
{
    if (knots.empty()) return p;
    float gx = (p.x + restWidth / 2.0f) / restWidth * float(lastColumn);
    float gy = (p.y - restHeight / 2.0f) / -restHeight * float(lastRow);
    // A mesh laid along a straight line has no width or no height: its points sit on the first
    // column or row.
    if (!std::isfinite(gx)) gx = 0.0f;
    if (!std::isfinite(gy)) gy = 0.0f;
    // The inner clamp keeps a far-off point within int range before the conversion. The fractions
    // below use the unclamped gx and gy, which is what extends the edge cells outwards.
    const int i = std::clamp(int(std::floor(std::clamp(gx, 0.0f, float(_knotsX)))), 0, _knotsX - 2);
    const int j = std::clamp(int(std::floor(std::clamp(gy, 0.0f, float(_knotsY)))), 0, _knotsY - 2);
    const float fu = gx - float(i), fv = gy - float(j);
    const V3 k0 = position(knot(i, j)), k1 = position(knot(i + 1, j)), k2 = position(knot(i, j + 1)),
             k3 = position(knot(i + 1, j + 1));
    // The cell is split along the diagonal from k1 to k2, the same one the strips draw, so points
    // stay on the visible surface.
    if (fu + fv <= 1.0f) return add(add(k0, mul(sub(k1, k0), fu)), mul(sub(k2, k0), fv));
    return add(add(k3, mul(sub(k2, k3), 1.0f - fu)), mul(sub(k1, k3), 1.0f - fv));
}

V3 MeshSkin::undeformPoint(const V3& p)
{
    // Barycentric coordinates of p projected onto the triangle (a, a + e1, a + e2); false for a
    // degenerate triangle or a point outside it.
    auto inside = [&p](const V3& a, const V3& corner1, const V3& corner2, float& s, float& t) {
        const V3 e1 = sub(corner1, a), e2 = sub(corner2, a), d = sub(p, a);
        const float e11 = dot(e1, e1), e12 = dot(e1, e2), e22 = dot(e2, e2);
        const float det = e11 * e22 - e12 * e12;
        // Columns that coincide, as at a path limit, give triangles without area, which cannot be
        // solved.
        if (std::fabs(det) <= 1e-5f) return false;
        const float d1 = dot(e1, d), d2 = dot(e2, d);
        s = (e22 * d1 - e12 * d2) / det;
        t = (e11 * d2 - e12 * d1) / det;
        return s >= 0.0f && t >= 0.0f && s + t <= 1.0f;
    };
    for (int j = 0; j + 1 < _knotsY; ++j) {
        for (int i = 0; i + 1 < _knotsX; ++i) {
            const V3 k0 = position(knot(i, j)), k1 = position(knot(i + 1, j)), k2 = position(knot(i, j + 1)),
                     k3 = position(knot(i + 1, j + 1));
            float a = 0.0f, b = 0.0f, gx = 0.0f, gy = 0.0f;
            if (inside(k0, k1, k2, a, b)) {
                gx = float(i) + a;
                // Measured from k3, both coordinates run backwards: a = 0.25 in column cell 2
                // gives gx = 2.75.
                gy = float(j) + b;
            } else if (inside(k3, k2, k1, a, b)) {
                gx = float(i) + 1.0f - a;
                gy = float(j) + 1.0f - b;
            } else {
                continue;
            }
            // Reverses the mapping at the top of deformPoint. Where the mesh overlaps itself, the
            // first cell found wins, whatever its depth.
            return V3(-restWidth / 2.0f + gx / float(lastColumn) * restWidth,
                      restHeight / 2.0f - gy / float(lastRow) * restHeight, 0.0f);
        }
    }
    return V3(restWidth / 2.0f + 1.0f, restHeight / 2.0f + 1.0f, 0.0f);
}
