// The cropped quad.
#include "engine/media/effects/CroppedQuad.h"

#include "engine/core/system/ErrorManager.h"

#include <algorithm>

namespace
{

// Shows part of a source quad by moving its own edges and texture coordinates inwards by the same
// fraction. setSource must come first; cropX and cropY then read the source's vertices afresh, so
// cuts replace earlier ones instead of adding up. The two change separate axes and can be called
// in either order.
float cutFraction(float cut, float size)
{
    // A source without size has nothing to cut.
    if (size == 0.0f) return 0.0f;
    return std::clamp(cut / size, 0.0f, 1.0f);
}

} // namespace

void CroppedQuad::setSource(Quad* quad)
{
    ZEQ_ASSERT(quad != nullptr);
    pSource = quad;
    texture = quad->texture;
    fitSizeToTexture();
    // The size has to be fitted again once the rectangle is copied, because it depends on uv.
    uv = quad->uv;
    fitSizeToTexture();
    Skin::setOriginAnchor(6);
}

void CroppedQuad::cropX(float cutLeft, float cutRight)
{
    ZEQ_ASSERT(pSource != nullptr);
    float fl = cutFraction(cutLeft, pSource->width);
    float fr = cutFraction(cutRight, pSource->width);
    const Vertex* s = pSource->vertexBuffer.vertices;
    Vertex* d = vertexBuffer.vertices;
    // Vertices 0 and 1 are the left and right ends of one edge. For a source from −50 to 50,
    // cutRight = 25 gives fr = 0.25 and moves the right edge to 25.
    float left = s[0].x + (s[1].x - s[0].x) * fl;
    float uLeft = s[0].u + (s[1].u - s[0].u) * fl;
    float right = s[1].x + (s[0].x - s[1].x) * fr;
    float uRight = s[1].u + (s[0].u - s[1].u) * fr;
    d[0].x = d[2].x = left;
    d[0].u = d[2].u = uLeft;
    d[1].x = d[3].x = right;
    d[1].u = d[3].u = uRight;
    vertexBuffer.upload();
}

void CroppedQuad::cropY(float cutTop, float cutBottom)
{
    ZEQ_ASSERT(pSource != nullptr);
    float ft = cutFraction(cutTop, pSource->height);
    float fb = cutFraction(cutBottom, pSource->height);
    const Vertex* s = pSource->vertexBuffer.vertices;
    Vertex* d = vertexBuffer.vertices;
    float top = s[0].y + (s[2].y - s[0].y) * ft;
    float vTop = s[0].v + (s[2].v - s[0].v) * ft;
    float bottom = s[2].y + (s[0].y - s[2].y) * fb;
    float vBottom = s[2].v + (s[0].v - s[2].v) * fb;
    d[0].y = d[1].y = top;
    d[0].v = d[1].v = vTop;
    d[2].y = d[3].y = bottom;
    d[2].v = d[3].v = vBottom;
    vertexBuffer.upload();
}
