// The scrolling beam quad.
#include "game/effects/ScrollingQuad.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/media/images/Texture.h"

// Shows a source frame's rows on a centred quad and scrolls it by shifting u. setLength must run
// before there is anything to see, and calling it again starts the scroll over, because it writes
// u afresh from x.
ScrollingQuad::ScrollingQuad(Quad* source_, float scrollSpeed_) : scrollSpeed(scrollSpeed_), source(source_)
{
    ZEQ_ASSERT(source != nullptr && source->texture != nullptr);
    texture = source->texture;
    setSourceRect(source->sourceRect);
}

void ScrollingQuad::setLength(float length)
{
    float h = source->height;
    width = length;
    height = h;
    const float x[4] = {-length / 2.0f, length / 2.0f, -length / 2.0f, length / 2.0f};
    const float y[4] = {h / 2.0f, h / 2.0f, -h / 2.0f, -h / 2.0f};
    const float v[4] = {uv.vTop, uv.vTop, uv.vBottom, uv.vBottom};
    // Half the texture's width is the divisor: with a halfWidth of 128 and no offset, a beam 256
    // long has u from -1 to 1, two whole repeats.
    float textureWidth = static_cast<float>(texture->halfWidth);
    for (int i = 0; i < 4; ++i)
        vertexBuffer.vertices[i] = Vertex{x[i], y[i], 0.0f, 0xFFFFFFFFu, (x[i] - uvOffset.x) / textureWidth, v[i]};
    vertexBuffer.upload();
}

void ScrollingQuad::tick(double time, double dt)
{
    ZeqBase::tick(time, dt);
    // At a speed of 0.5 and a dt of 0.02 each u moves by 0.01; one step for all vertices shifts
    // the picture without stretching it.
    float step = static_cast<float>(static_cast<double>(scrollSpeed) * dt);
    for (int i = 0; i < vertexBuffer.numVertices; ++i)
        vertexBuffer.vertices[i].u += step;
    vertexBuffer.upload();
}
