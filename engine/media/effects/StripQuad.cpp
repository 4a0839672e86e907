// Strips: tapered and ring layouts.
#include "engine/media/effects/StripQuad.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/media/animation/Easing.h"
#include "engine/media/images/Texture.h"

#include <algorithm>
#include <cmath>

// Builds a textured triangle strip by writing vertex pairs and then uploading them, either as a
// straight tapered band or as a closed ring. copySkin sets texture, v and colour but neither
// positions nor u, and it does not upload, so layoutTapered has to follow it. setupFromSkin
// prepares the ring, u included, and uploads through bendIntoRing, which can be called again with
// new radii. Both layouts share one vertex buffer, which the ring enlarges by a pair.
StripQuad::StripQuad(int32_t segments_) : segments(std::max(segments_, 2))
{
    vertexBuffer.setNumVertices(2 * segments);
}

void StripQuad::copySkin(Quad* quad)
{
    ZEQ_ASSERT(quad != nullptr);
    texture = quad->texture;
    fitSizeToTexture();
    uv = quad->uv;
    fitSizeToTexture();
    int32_t pairs = vertexBuffer.numVertices / 2;
    for (int32_t i = 0; i < pairs; ++i) {
        Vertex& a = vertexBuffer.vertices[2 * i];
        Vertex& b = vertexBuffer.vertices[2 * i + 1];
        a.v = uv.vTop;
        b.v = uv.vBottom;
        a.color = b.color = 0xFFFFFFFFu;
    }
}

void StripQuad::layoutTapered(float length, float leftWidth, float rightWidth)
{
    width = length;
    height = std::max(leftWidth, rightWidth);
    int32_t pairs = std::min(segments, vertexBuffer.numVertices / 2);
    for (int32_t i = 0; i < pairs; ++i) {
        // t runs from 0 at the right end to 1 at the left. With 3 segments, length 100, leftWidth
        // 10 and rightWidth 20, pair 1 has t = 0.5, x = 0 and half = 7.5.
        float t = pairs > 1 ? static_cast<float>(i) / static_cast<float>(segments - 1) : 0.0f;
        float x = length / 2.0f - length * t;
        float half = rightWidth / 2.0f + (leftWidth / 2.0f - rightWidth / 2.0f) * t;
        float u;
        if (bTextureSpaceUV && texture)
            u = (x - uvOffset.x) / static_cast<float>(texture->halfWidth);
        else
            u = uv.uRight + (uv.uLeft - uv.uRight) * t;
        Vertex& a = vertexBuffer.vertices[2 * i];
        Vertex& b = vertexBuffer.vertices[2 * i + 1];
        a.x = b.x = x;
        a.y = half;
        b.y = -half;
        a.z = b.z = 0.0f;
        a.u = b.u = u;
    }
    vertexBuffer.upload();
}

void StripQuad::ensureRingVertices()
{
    // A ring has one pair more than its segments; a buffer built for a plain strip is enlarged
    // here rather than written past its end.
    if (vertexBuffer.numVertices != 2 * segments + 2) vertexBuffer.setNumVertices(2 * segments + 2);
}

void StripQuad::setupFromSkin(float uSpan, Quad* quad)
{
    ZEQ_ASSERT(quad != nullptr);
    ensureRingVertices();
    texture = quad->texture;
    fitSizeToTexture();
    uv = quad->uv;
    fitSizeToTexture();
    // The closing pair lies where pair 0 does but carries u = uSpan instead of 0, so it needs
    // vertices of its own.
    for (int32_t j = 0; j <= segments; ++j) {
        float u = (static_cast<float>(j) / static_cast<float>(segments)) * uSpan;
        Vertex& a = vertexBuffer.vertices[2 * j];
        Vertex& b = vertexBuffer.vertices[2 * j + 1];
        a.u = b.u = u;
        a.v = uv.vTop;
        b.v = uv.vBottom;
        a.color = b.color = 0xFFFFFFFFu;
    }
    bendIntoRing(0.0f, 0.0f);
}

void StripQuad::bendIntoRing(float radiusA, float radiusB)
{
    ensureRingVertices();
    width = height = 2.0f * std::max(radiusA, radiusB);
    Vertex* v = vertexBuffer.vertices;
    for (int32_t i = 0; i < segments; ++i) {
        float angle = (static_cast<float>(i) / static_cast<float>(segments)) * TWO_PI_FLOAT;
        float c = std::cos(angle), s = std::sin(angle);
        v[2 * i].x = radiusA * c;
        v[2 * i].y = radiusA * s;
        v[2 * i + 1].x = radiusB * c;
        v[2 * i + 1].y = radiusB * s;
        v[2 * i].z = v[2 * i + 1].z = 0.0f;
    }
    // Positions are copied from pair 0 rather than computed at a full turn, where rounding could
    // leave a hairline gap. u is not copied, as it differs.
    Vertex* last = v + 2 * segments;
    for (int k = 0; k < 2; ++k) {
        last[k].x = v[k].x;
        last[k].y = v[k].y;
        last[k].z = v[k].z;
    }
    vertexBuffer.upload();
}
