// The tapered grid strip.
#include "game/effects/TaperStripSkin.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/media/images/Texture.h"

#include <algorithm>

// Builds a flat grid of knots, turns it into one triangle strip per row and draws those strips.
// setSourceSkin has to run before setShape: it stores the texture, the v of each row and the
// source height, from which setShape works out u. setShape places the knots and copies each row,
// paired with the row below it, into the vertex buffer as (columns + 1) * 2 vertices. render draws
// from that buffer, so edits to the grid reach the screen through setShape's copy.
TaperStripSkin::TaperStripSkin(int columns_, int rows_) : columns(std::max(columns_, 1)), rows(std::max(rows_, 1))
{
    grid.assign(static_cast<size_t>((columns + 1) * (rows + 1)), Vertex{0, 0, 0, 0xFFFFFFFFu, 0, 0});
    vertexBuffer.setNumVertices(rows * (columns + 1) * 2);
}

void TaperStripSkin::setSourceSkin(Quad* source)
{
    ZEQ_ASSERT(source != nullptr && source->texture != nullptr);
    texture = source->texture;
    fitSizeToTexture();
    setSourceRect(source->sourceRect);
    // Kept apart because setShape overwrites height with the strip's own larger width, while the
    // running u still needs the source's.
    sourceHeight = source->height;
    for (int j = 0; j <= rows; ++j) {
        float v = uv.vTop + (uv.vBottom - uv.vTop) * static_cast<float>(j) / static_cast<float>(rows);
        for (int i = 0; i <= columns; ++i) {
            knot(j, i).v = v;
            knot(j, i).color = 0xFFFFFFFFu;
        }
    }
}

void TaperStripSkin::setShape(float length, float wFar, float wNear)
{
    width = length;
    height = std::max(wFar, wNear);
    float textureWidth = texture ? static_cast<float>(texture->halfWidth) : 1.0f;
    float running = (length / 2.0f - uvOffset.x) / textureWidth;
    for (int i = 0; i <= columns; ++i) {
        float s = static_cast<float>(i) / static_cast<float>(columns);
        float x = length / 2.0f - length * s;
        float w = wNear + (wFar - wNear) * s;
        float u;
        if (uRunning) {
            // The column takes the current u before the step to the next one is subtracted. With a
            // length of 100, 4 columns and a texture width of 50 the step is 0.5; where w is half
            // of sourceHeight it doubles to 1.
            u = running;
            // A column of no width has no proportion to keep.
            if (w > 0.0f && sourceHeight > 0.0f)
                running -= (length / static_cast<float>(columns) / textureWidth) / (w / sourceHeight);
        } else if (bTextureSpaceUV) {
            u = (x - uvOffset.x) / textureWidth;
        } else {
            u = uv.uRight + (uv.uLeft - uv.uRight) * s;
        }
        for (int j = 0; j <= rows; ++j) {
            Vertex& k = knot(j, i);
            k.x = x;
            k.y = w / 2.0f - w * static_cast<float>(j) / static_cast<float>(rows);
            k.z = 0.0f;
            k.u = u;
        }
    }
    Vertex* out = vertexBuffer.vertices;
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i <= columns; ++i) {
            *out++ = knot(j, i);
            *out++ = knot(j + 1, i);
        }
    }
    vertexBuffer.upload();
}

void TaperStripSkin::render(Renderable* owner)
{
    vertexBuffer.setColor(owner->color, false);
    int perRow = (columns + 1) * 2;
    for (int j = 0; j < rows; ++j)
        vertexBuffer.draw(texture, VertexBuffer::TRIANGLE_STRIP, j * perRow, perRow);
}
