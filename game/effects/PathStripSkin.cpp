// Ribbons along paths and level curves.
#include "game/effects/PathStripSkin.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/media/animation/Easing.h"
#include "game/effects/MeshSkin.h"

#include <algorithm>
#include <cmath>

namespace
{

// Builds textured ribbons as pairs of vertices, one pair per column, set to either side of a path
// along its normal. setSourceSkin comes first: it takes over the texture and resets every vertex,
// positions included. The path strip then waits for layoutAlongPath, while the curve strip
// rebuilds itself at once. Layout writes positions and leaves v as the source set it. Width comes
// from the source's height, shaped by the bulge and shared between the sides by split.
float bulgeFactor(float bulge, float s)
{
    return std::sin(PI_FLOAT * s) * bulge + 1.0f - bulge;
}

// A quarter turn to the left of the heading, in radians: heading 0 gives (0, 1).
V3 normalOf(float heading)
{
    return V3(std::cos(heading + HALF_PI_FLOAT), std::sin(heading + HALF_PI_FLOAT), 0.0f);
}

// Texture, rectangle and white columns from the source, v from the top on the left edges.
void takeSource(Quad& strip, Quad* source)
{
    ZEQ_ASSERT(source != nullptr && source->texture != nullptr);
    strip.texture = source->texture;
    strip.fitSizeToTexture();
    strip.setSourceRect(source->sourceRect);
    Vertex* v = strip.vertexBuffer.vertices;
    for (int i = 0; i < strip.vertexBuffer.numVertices / 2; ++i) {
        // Must follow setSourceRect, which the v range depends on. Zero positions fold the strip
        // into a point until the next layout.
        v[2 * i] = Vertex{0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, strip.uv.vTop};
        v[2 * i + 1] = Vertex{0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, strip.uv.vBottom};
    }
}

} // namespace

// Two is the least that works, since layout divides by columns - 1.
PathStripSkin::PathStripSkin(int columns_) : columns(std::max(columns_, 2))
{
    vertexBuffer.setNumVertices(2 * columns);
}

void PathStripSkin::setSourceSkin(Quad* quad)
{
    source = quad;
    takeSource(*this, quad);
    vertexBuffer.upload();
}

void PathStripSkin::layoutAlongPath(float from, float to, float minD, float maxD)
{
    if (!path || !source) return;
    float sourceHeight = source->height;
    float sourceWidth = source->width != 0.0f ? source->width : 1.0f;
    V3 first;
    Vertex* v = vertexBuffer.vertices;
    for (int i = 0; i < columns; ++i) {
        float s = static_cast<float>(i) / static_cast<float>(columns - 1);
        // With a bulge of 0.4 the ends get 0.6 of the width and the middle all of it; a bulge of 0
        // keeps the width even.
        float w = bulgeFactor(bulge, s) * sourceHeight * widthScale;
        // By length, a path of 300 and a source 100 wide give u from 0 to 3. The whole path counts
        // here, not just the stretch between from and to.
        float u =
            uByLength ? (path->length() / sourceWidth) * s + uOffset : uv.uLeft + (uv.uRight - uv.uLeft) * s + uOffset;
        float d = from + s * (to - from);
        // Columns beyond a limit gather on it instead of leaving the path. Five columns from -50
        // to 150 within 0 to 100 land at 0, 0, 50, 100 and 100.
        d = std::max(d, minD);
        d = std::min(d, maxD);
        // Widens from nothing at minD: with a source height of 40 and a taper of 0.5 the strip has
        // half its width at 10 past minD and all of it from 20 on.
        if (taper > 0.0f && sourceHeight > 0.0f) w *= std::clamp((d - minD) / (sourceHeight * taper), 0.0f, 1.0f);
        float heading = 0.0f;
        V3 p = path->pointAt(d, heading);
        // The first column's point, after limiting, becomes the origin, so whoever shows the strip
        // has to place it at that point.
        if (i == 0) first = p;
        V3 q(p.x - first.x, p.y - first.y, p.z - first.z);
        V3 n = normalOf(heading);
        float left = split * w, right = (1.0f - split) * w;
        v[2 * i].x = q.x + n.x * left;
        v[2 * i].y = q.y + n.y * left;
        v[2 * i].z = q.z;
        v[2 * i + 1].x = q.x - n.x * right;
        v[2 * i + 1].y = q.y - n.y * right;
        v[2 * i + 1].z = q.z;
        v[2 * i].u = v[2 * i + 1].u = u;
    }
    vertexBuffer.upload();
}

V3 PathStripSkin::getCenter()
{
    const Vertex& last = vertexBuffer.vertices[2 * columns - 1];
    return V3(last.x, last.y, last.z);
}

CurveStripSkin::CurveStripSkin(const MeshPath* path_) : path(path_)
{
    vertexBuffer.setNumVertices(2 * COLUMNS);
    // The source is still null here, so this returns early; the first real layout comes from
    // setSourceSkin.
    rebuild();
}

void CurveStripSkin::setSourceSkin(Quad* quad)
{
    source = quad;
    takeSource(*this, quad);
    float sourceWidth = source->width != 0.0f ? source->width : 1.0f;
    // u falls from a at the first column to b at the last: a length of 300 and a source 100 wide
    // run from 3 down to 0. Only this method writes u, so with uByLength a changed path length
    // needs it again, not just rebuild.
    float a = uByLength ? (path ? path->length() : 0.0f) / sourceWidth : uv.uRight;
    float b = uByLength ? 0.0f : uv.uLeft;
    Vertex* v = vertexBuffer.vertices;
    for (int j = 0; j < columns; ++j) {
        float s = static_cast<float>(j) / static_cast<float>(columns - 1);
        v[2 * j].u = v[2 * j + 1].u = a + (b - a) * s;
    }
    rebuild();
}

void CurveStripSkin::rebuild()
{
    if (!source || !path) return;
    width = height = 0.0f;
    float sourceHeight = source->height;
    float maxX = 0.0f, maxY = 0.0f;
    Vertex* v = vertexBuffer.vertices;
    for (int i = 0; i < columns; ++i) {
        float s = static_cast<float>(i) / static_cast<float>(columns - 1);
        float w = bulgeFactor(bulge, s) * widthScale;
        float heading = 0.0f;
        V3 p = path->pointAt(path->length() * s, heading);
        V3 n = normalOf(heading);
        float left = sourceHeight * w * split, right = sourceHeight * w * (1.0f - split);
        v[2 * i].x = p.x + n.x * left;
        v[2 * i].y = p.y + n.y * left;
        v[2 * i + 1].x = p.x - n.x * right;
        v[2 * i + 1].y = p.y - n.y * right;
        v[2 * i].z = v[2 * i + 1].z = p.z;
        maxX = std::max(maxX, std::fabs(p.x));
        maxY = std::max(maxY, std::fabs(p.y));
    }
    // The size is symmetric about the origin, because path points are used as they are. A source
    // height of 40 at scale 1 and points reaching 100 to one side give a width of 240.
    width = 2.0f * (widthScale * sourceHeight / 2.0f + maxX);
    height = 2.0f * (widthScale * sourceHeight / 2.0f + maxY);
    vertexBuffer.upload();
}

bool CurveStripSkin::isPointInside(float x, float y)
{
    if (!(-width / 2.0f <= x && x < width / 2.0f && -height / 2.0f <= y && y < height / 2.0f)) return false;
    if (!source) return false;
    float reach = source->height * widthScale / 2.0f;
    const Vertex* v = vertexBuffer.vertices;
    for (int i = 0; i < columns; ++i) {
        float mx = (v[2 * i].x + v[2 * i + 1].x) / 2.0f;
        float my = (v[2 * i].y + v[2 * i + 1].y) / 2.0f;
        float mz = (v[2 * i].z + v[2 * i + 1].z) / 2.0f;
        float dx = x - mx, dy = y - my;
        // Depth counts towards the distance, so a column is harder to hit the further its middle
        // lies from z = 0.
        if (std::sqrt(dx * dx + dy * dy + mz * mz) < reach) return true;
    }
    return false;
}
