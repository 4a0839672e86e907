// The bent strip and its point mappings.
#include "engine/media/effects/BendQuad.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/images/Texture.h"

#include <cmath>

namespace
{

// Lays vertex pairs along a straight line or a circular arc, and maps points between the two
// shapes with the same arc formula. resetStrip allocates the pairs and calls fitSizeToTexture,
// which sets the size and texture coordinates and ends in buildBentStrip; setBend rebuilds the
// positions alone. width is the length along the strip, also for a vertical texture, and radius is
// width / bend, so a negative bend gives a negative radius.
constexpr float STRAIGHT = 0.001f;

int32_t currentFrame()
{
    return zeq ? zeq->frameCount : 0;
}

} // namespace

BendQuad::BendQuad() = default;

void BendQuad::resetStrip()
{
    // The count is of vertex pairs, not of gaps between them: 2 gives four vertices and one flat
    // piece.
    if (segments < 2) segments = 2;
    vertexBuffer.setNumVertices(2 * segments);
    for (int32_t i = 0; i < vertexBuffer.numVertices; ++i)
        vertexBuffer.vertices[i] = {0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
    fitSizeToTexture();
}

void BendQuad::fitSizeToTexture()
{
    if (!texture) return;
    int32_t pairs = vertexBuffer.numVertices / 2;
    float hw = static_cast<float>(texture->halfWidth);
    float hh = static_cast<float>(texture->halfHeight);
    if (!bVertical) {
        width = (uv.uRight - uv.uLeft) * hw;
        height = std::fabs(uv.vTop - uv.vBottom) * hh;
    } else {
        height = (uv.uRight - uv.uLeft) * hw;
        width = std::fabs(uv.vTop - uv.vBottom) * hh;
    }
    for (int32_t i = 0; i < pairs; ++i) {
        float t = pairs > 1 ? static_cast<float>(i) / static_cast<float>(pairs - 1) : 0.0f;
        Vertex& a = vertexBuffer.vertices[2 * i];
        Vertex& b = vertexBuffer.vertices[2 * i + 1];
        if (!bVertical) {
            // Pair 0 is the end at x = +halfWidth, so u starts at uRight. buildBentStrip runs its
            // t the same way; changing one direction alone would mirror the image.
            a.u = b.u = uv.uRight + (uv.uLeft - uv.uRight) * t;
            a.v = uv.vTop;
            b.v = uv.vBottom;
        } else {
            a.v = b.v = uv.vTop + (uv.vBottom - uv.vTop) * t;
            a.u = uv.uLeft;
            b.u = uv.uRight;
        }
    }
    halfWidth = width / 2.0f;
    halfHeight = height / 2.0f;
    buildBentStrip();
}

void BendQuad::buildBentStrip()
{
    int32_t pairs = vertexBuffer.numVertices / 2;
    bool bStraight = std::fabs(bend) < STRAIGHT;
    // A straight strip keeps the old radius, since dividing by a bend near 0 has no useful result;
    // the mappings test the bend before they use the radius.
    if (!bStraight) radius = width / bend;
    for (int32_t j = 0; j < pairs; ++j) {
        float t = pairs > 1 ? static_cast<float>(j) / static_cast<float>(pairs - 1) : 0.0f;
        Vertex& a = vertexBuffer.vertices[2 * j];
        Vertex& b = vertexBuffer.vertices[2 * j + 1];
        if (bStraight) {
            float x = halfWidth - 2.0f * halfWidth * t;
            a.x = x;
            a.y = halfHeight;
            b.x = x;
            b.y = -halfHeight;
        } else {
            // The last pair (t = 1) gets −π/2, which puts it at x = −halfWidth, y = ±halfHeight,
            // just as in the straight strip. With width 100 and bend π/2 the radius is about 63.7,
            // and the middle of pair 0 lands near (13.7, 63.7).
            float angle = bend * (1.0f - t) - HALF_PI_FLOAT;
            float c = std::cos(angle), s = std::sin(angle);
            a.x = (radius - halfHeight) * c - halfWidth;
            a.y = (radius - halfHeight) * s + radius;
            b.x = (radius + halfHeight) * c - halfWidth;
            b.y = (radius + halfHeight) * s + radius;
        }
        a.z = b.z = 0.0f;
    }
    if (vertexBuffer.numVertices > 0) vertexBuffer.upload();
}

void BendQuad::setBend(float angle)
{
    if (std::fabs(angle) < STRAIGHT) angle = 0.0f;
    // Saved by the first call in a frame, before the change; later calls in that frame leave the
    // saved shape alone. The radius goes with the bend because the mappings need both from the
    // same shape.
    if (lastBendFrame < currentFrame()) {
        lastBendFrame = currentFrame();
        prevBend = bend;
        prevRadius = radius;
    }
    if (angle != bend) {
        bend = angle;
        buildBentStrip();
    }
}

V3 BendQuad::deformWith(const V3& p, float withBend, float withRadius) const
{
    if (std::fabs(withBend) < STRAIGHT || std::fabs(width) < 0.0001f) return p;
    // The share of the length that lies left of the point becomes its share of the bend; its
    // height is taken off the radius, so y = halfHeight falls on the first vertex of a pair.
    float a = ((halfWidth + p.x) / (2.0f * halfWidth)) * withBend - HALF_PI_FLOAT;
    float r = withRadius - p.y;
    return V3(r * std::cos(a) - halfWidth, r * std::sin(a) + withRadius, 0.0f);
}

V3 BendQuad::undeformWith(const V3& p, float withBend, float withRadius) const
{
    if (std::fabs(withBend) < STRAIGHT) return p;
    float dx = halfWidth + p.x;
    float dy = p.y - withRadius;
    float d = std::sqrt(dx * dx + dy * dy);
    float g = std::atan2(dy, dx);
    // With a negative radius the point lies on the other side of the arc's centre, so its atan2
    // angle is half a turn away and the distance counts with the opposite sign.
    if (withBend >= 0.0f)
        return V3(((g + HALF_PI_FLOAT) / withBend) * 2.0f * halfWidth - halfWidth, withRadius - d, p.z);
    return V3(((g - HALF_PI_FLOAT) / withBend) * 2.0f * halfWidth - halfWidth, withRadius + d, p.z);
}

V3 BendQuad::deformPoint(const V3& p)
{
    return deformWith(p, bend, radius);
}

V3 BendQuad::undeformPoint(const V3& p)
{
    return undeformWith(p, bend, radius);
}

V3 BendQuad::deformPointPrevious(const V3& p)
{
    return deformWith(p, prevBend, prevRadius);
}

V3 BendQuad::undeformPointPrevious(const V3& p)
{
    if (lastBendFrame != currentFrame()) return undeformPoint(p);
    return undeformWith(p, prevBend, prevRadius);
}

V3 BendQuad::getCenter()
{
    // At half a turn the radius is width / π, so the free end stands two radii above the fixed
    // one; halfHeight adds the outer edge.
    return V3(-halfWidth, halfHeight + 2.0f * width / PI_FLOAT, 0.0f);
}

void BendQuad::setOriginAnchor(int anchor)
{
    float w = width / 2.0f, h = height / 2.0f;
    V3 point;
    switch (anchor) {
    case 1:
        point = V3(-w, -h, 0.0f);
        break;
    case 2:
        point = V3(0.0f, -h, 0.0f);
        break;
    case 3:
        point = V3(w, -h, 0.0f);
        break;
    case 4:
        point = V3(-w, 0.0f, 0.0f);
        break;
    case 6:
        point = V3(w, 0.0f, 0.0f);
        break;
    case 7:
        point = V3(-w, h, 0.0f);
        break;
    case 8:
        point = V3(0.0f, h, 0.0f);
        break;
    case 9:
        point = V3(w, h, 0.0f);
        break;
    default:
        break; // 5, 0 and anything else: the centre
    }
    // Computed for the present bend only: setBend does not renew the origin, so call this again
    // when the anchor has to follow a new curl.
    origin = deformPoint(point);
}
