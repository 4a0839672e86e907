// Quads: the vertices of a textured rectangle and its fitting to the texture.
#include "engine/media/images/Quad.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/media/images/Texture.h"

#include <cmath>

// Turns a rectangle of a texture into four vertices and draws them as a triangle strip. A source
// rectangle in full-size texture pixels becomes texture coordinates, the size in world units
// follows from those, and setSize writes and uploads the vertices. The texture has to be assigned
// before the source rectangle is set, because its halfWidth and halfHeight scale both steps.
ZEQ_REGISTER_CLASS(Quad, Skin);

Quad::Quad()
{
    vertexBuffer.setNumVertices(4);
}

void Quad::render(Renderable* owner)
{
    vertexBuffer.setColor(owner->color, false);
    vertexBuffer.draw(texture, VertexBuffer::TRIANGLE_STRIP, 0, -1);
}

void Quad::fitSizeToTexture()
{
    ZEQ_ASSERT(texture != nullptr);
    setSize((uv.uRight - uv.uLeft) * float(texture->halfWidth),
            std::fabs(uv.vTop - uv.vBottom) * float(texture->halfHeight));
}

void Quad::setSize(float w, float h)
{
    width = w;
    height = h;
    const float x[4] = {-w / 2, w / 2, -w / 2, w / 2};
    const float y[4] = {h / 2, h / 2, -h / 2, -h / 2};
    const float u[4] = {uv.uLeft, uv.uRight, uv.uLeft, uv.uRight};
    const float v[4] = {uv.vTop, uv.vTop, uv.vBottom, uv.vBottom};
    const float hw = texture ? float(texture->halfWidth) : 1.0f;
    const float hh = texture ? float(texture->halfHeight) : 1.0f;
    for (int i = 0; i < 4; ++i) {
        Vertex& vertex = vertexBuffer.vertices[i];
        vertex = {x[i], y[i], 0.0f, 0xFFFFFFFFu, u[i], v[i]};
        if (bTextureSpaceUV) {
            // With halfWidth 128, no offset and a quad 256 units wide, u runs from -1 to 1, so the
            // texture repeats twice. y is negated because v grows downwards.
            vertex.u = (x[i] - uvOffset.x) / hw;
            vertex.v = (-y[i] - uvOffset.y) / hh;
        }
    }
    vertexBuffer.upload();
}

void Quad::setSourceRect(const PixelRect& rect)
{
    ZEQ_ASSERT(texture != nullptr);
    sourceRect = rect;
    // Example: 64 pixels of a texture with halfWidth 128 span 64 / 256 = 0.25 in u, and the fitted
    // quad is 0.25 × 128 = 32 units wide.
    const float w = float(2 * texture->halfWidth);
    const float h = float(2 * texture->halfHeight);
    uv.uLeft = float(rect.left) / w;
    uv.vTop = float(rect.top) / h;
    uv.uRight = float(rect.right) / w;
    uv.vBottom = float(rect.bottom) / h;
    fitSizeToTexture();
}
