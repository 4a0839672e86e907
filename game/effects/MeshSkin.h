// A skin drawn over a deformable grid of knots, textured or in plain colours: everything that
// bends, waves or stretches (tentacles, ribbons along paths and arcs, rings, rippling grids).
// The owner builds the grid once (counts, texture mapping, column shaping, a layout), usually
// freezes it as the rest state, and when it animates restores that state each frame, adds its
// deformations and uploads the vertices.
//
// Two rectangles: the rest rectangle (restWidth × restHeight, centred on the origin) maps local
// points to grid positions for the hit test and for deforming points; the skin's size and centre,
// which the layouts set for the owner's bounds and anchoring. Knot (c, r) is knots[c + r × X];
// column 0 is the left edge of the rest rectangle, row 0 its top edge. Row band r (rows r and
// r + 1) is one triangle strip of 2 × X vertices, alternating knot (c, r) and knot (c, r + 1).
#pragma once

#include "engine/media/graphics/Vertex.h"
#include "engine/media/images/Skin.h"

#include <vector>

class Quad;
class Texture;

// A curve the path layouts follow: the point and heading (radians) at a distance along it,
// extrapolated beyond its ends, and its whole length.
class MeshPath
{
public:
    virtual ~MeshPath() = default;
    virtual V3 pointAt(float distance, float& heading) const = 0;
    virtual float length() const = 0;
};

class MeshSkin : public Skin
{
public:
    struct UV {
        float u = 0.0f;
        float v = 0.0f;
    };

    MeshSkin() = default;
    ~MeshSkin() override = default;

    // New counts (each at least 2) discard every array, the frozen grid too; the same counts keep
    // the knots. Either way every column gets thickness factors 1 and offset 0.
    void init(int knotsX, int knotsY);

    // Texture mapping; each also makes every knot white.
    void setSourceQuad(Quad* quad, bool flipU, bool flipV, bool rotate90);
    void setPlainSize(float width, float height);
    // Repeats the texture lengthU / restWidth times across and lengthV / restHeight times down (a
    // count that is not positive keeps the current range, shifted by the offset); swap runs u
    // along the rows and v along the columns.
    void setTextureTiling(float offsetU, float offsetV, float lengthU, float lengthV, bool swap);

    // Layouts: write every knot, column by column.
    void layoutStraight(float length, float width);
    void layoutArc(float angle);
    void layoutAlongPathRange(float start, float end, const MeshPath& path, float minimum, float maximum);
    void layoutAlongPath(const MeshPath& path);
    void layoutAlongEditorPath(const MeshPath& path);
    void layoutAlongCubic(const V3& startTangent, const V3& end, const V3& endTangent);
    void layoutRing(float radius1, float radius2);

    // Column shaping, before a layout.
    void setUniformThickness(float value);
    void applyThicknessProfile(float start, float end, float bulge);
    void addThicknessBulge(float centre, float width, float amplitude, float fadeInStart, float fadeInEnd,
                           float fadeOutStart, float fadeOutEnd);
    void addOffsetBulge(float centre, float width, float amplitude, float fadeInStart, float fadeInEnd,
                        float fadeOutStart, float fadeOutEnd);

    // Deformations, added to the current knots. Corner factors: top-left, top-right, bottom-left,
    // bottom-right, x then y of each.
    void applyWave(float phase, float amplitude, float frequencyU, float frequencyV, float topLeftX, float topLeftY,
                   float topRightX, float topRightY, float bottomLeftX, float bottomLeftY, float bottomRightX,
                   float bottomRightY);
    void applyRipple(float phase, float amplitude, const V3& centre, float wavelength, float radius, bool outward);
    void freezeGrid();
    void unfreezeGrid();

    // One column written directly: row r at r/(Y − 1) of the way from root (row 0) to leaf.
    void setColumn(int column, const V3& rootPoint, uint32_t rootColour, UV rootUV, const V3& leafPoint,
                   uint32_t leafColour, UV leafUV);
    // Copies the knots into the strips and uploads them; owners call it after every change.
    void updateVertexBuffer();
    // The rest rectangle's anchor point (keypad numbering), deformed, becomes the origin.
    void setOriginAnchor(int anchor);
    // The origin at a fraction of the way along the spine.
    void setHotspotAlongSpine(float t);

    bool isPointInside(float x, float y) override;
    void render(Renderable* owner) override;
    // A point of the rest rectangle to its place on the deformed grid (extrapolated outside it).
    V3 deformPoint(const V3& p) override;
    // The way back, by the first triangle of the grid (row by row from the top) that holds the
    // point; a point on no triangle gives (restWidth/2 + 1, restHeight/2 + 1, 0), outside.
    V3 undeformPoint(const V3& p) override;

    Vertex& knot(int column, int row) { return knots[size_t(column + row * _knotsX)]; }

    std::vector<Vertex> knots;
    Texture* texture = nullptr; // not owned
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
    float restWidth = 0.0f;
    float restHeight = 0.0f;
    float savedWidth = 0.0f;
    float savedHeight = 0.0f;
    // Empty until the first freeze.
    std::vector<Vertex> frozenGrid;
    std::vector<float> thicknessTop;
    std::vector<float> thicknessBottom;
    std::vector<float> columnOffset;
    std::vector<V3> spine;
    // The path layouts' column points and headings, kept so that a layout every frame allocates nothing.
    std::vector<V3> pathPoints;
    std::vector<float> pathHeadings;
    int _knotsX = 0;
    int _knotsY = 0;
    int lastRow = 0;    // _knotsY - 1
    int lastColumn = 0; // _knotsX - 1

private:
    void placeColumn(int column, const V3& p0, const V3& p1);
    void setAllUV(float uStart, float uEnd, float vStart, float vEnd, bool uAlongRows);
    void layoutAlong(const MeshPath& path, float start, float end, float minimum, float maximum, bool bLimit);
    void layoutFromPoints(const std::vector<V3>& points, const std::vector<float>& headings);
    void boundsFromSpine();
    float raisedCosine(int column, float centre, float width, float amplitude, float fadeInStart, float fadeInEnd,
                       float fadeOutStart, float fadeOutEnd, bool& bInside) const;
};
