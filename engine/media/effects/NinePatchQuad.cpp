// The nine-patch quad.
#include "engine/media/effects/NinePatchQuad.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"

#include <cmath>

// Splits the source quad's rectangle into a grid of three by three cells whose outer cells keep
// their size. setInsets computes the inner texture coordinates and must run before drawing, even
// for a border of 0. It ends by fitting the size to the texture, so a call to setSize has to come
// after it. The source is read again at each resize and draw and must outlive this object.
NinePatchQuad::NinePatchQuad(Quad* source) : pSource(source)
{
    ZEQ_ASSERT(source != nullptr);
    if (vertexBuffer.numVertices != 24) vertexBuffer.setNumVertices(24);
}

void NinePatchQuad::setInsets(int32_t left, int32_t top, int32_t bottom, int32_t right)
{
    insetLeft = left;
    insetTop = top;
    insetBottom = bottom;
    insetRight = right;
    const PixelRect& r = pSource->sourceRect;
    Texture* t = pSource->texture;
    ZEQ_ASSERT(t != nullptr);
    float w = 2.0f * static_cast<float>(t->halfWidth);
    float h = 2.0f * static_cast<float>(t->halfHeight);
    // One unit is two pixels, hence the doubled inset: 8 units from pixel 0 in a texture 256
    // pixels wide give 16 / 256 = 0.0625.
    innerU0 = static_cast<float>(r.left + 2 * left) / w;
    innerV0 = static_cast<float>(r.top + 2 * top) / h;
    innerU1 = static_cast<float>(r.right - 2 * right) / w;
    innerV1 = static_cast<float>(r.bottom - 2 * bottom) / h;
    fitSizeToTexture();
}

void NinePatchQuad::fitSizeToTexture()
{
    Texture* t = pSource->texture;
    if (!t) return;
    const auto& uv = pSource->uv;
    setSize(static_cast<float>(t->halfWidth) * (uv.uRight - uv.uLeft),
            static_cast<float>(t->halfHeight) * std::fabs(uv.vTop - uv.vBottom));
}

void NinePatchQuad::setSize(float w, float h)
{
    width = w;
    height = h > 0.0f ? h : pSource->height;
    const auto& uv = pSource->uv;
    const float W = width, H = height;
    // Width 100 with side insets of 10 gives columns at −50, −40, 40 and 50. A width below the two
    // insets together would make the inner columns cross.
    const float xs[4] = {-W / 2, -W / 2 + float(insetLeft), W / 2 - float(insetRight), W / 2};
    const float us[4] = {uv.uLeft, innerU0, innerU1, uv.uRight};
    const float ys[4] = {H / 2, H / 2 - float(insetTop), -H / 2 + float(insetBottom), -H / 2};
    const float vs[4] = {uv.vTop, innerV0, innerV1, uv.vBottom};
    Vertex* v = vertexBuffer.vertices;
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 4; ++j) {
            // Neighbouring bands repeat their shared row, because each is drawn as a strip of its
            // own starting at vertex 8 × k.
            v[8 * k + 2 * j] = {xs[j], ys[k], 0.0f, 0xFFFFFFFFu, us[j], vs[k]};
            v[8 * k + 2 * j + 1] = {xs[j], ys[k + 1], 0.0f, 0xFFFFFFFFu, us[j], vs[k + 1]};
        }
    }
    vertexBuffer.upload();
}

void NinePatchQuad::render(Renderable* owner)
{
    vertexBuffer.setColor(owner->color, false);
    // Without these insets the outer bands have no height and the middle one covers the whole
    // quad.
    if (insetTop != 0 || insetBottom != 0) {
        for (int k = 0; k < 3; ++k)
            vertexBuffer.draw(pSource->texture, VertexBuffer::TRIANGLE_STRIP, 8 * k, 8);
    } else {
        vertexBuffer.draw(pSource->texture, VertexBuffer::TRIANGLE_STRIP, 8, 8);
    }
}
