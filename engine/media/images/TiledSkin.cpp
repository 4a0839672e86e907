// Tiled skins: the grid's layout and drawing.
#include "engine/media/images/TiledSkin.h"

#include "engine/media/graphics/Renderable.h"
#include "engine/media/images/Quad.h"

// Lays a grid of quads out as one centred rectangle and draws it cell by cell. layout() measures
// the grid, writes four vertices per cell and uploads them; render() then tints that buffer and
// draws cell i from vertex 4 * i with its own texture, so layout() has to come first.
void TiledSkin::render(Renderable* owner)
{
    vertexBuffer.setColor(owner->color, false);
    for (int32_t i = 0; i < count; ++i)
        vertexBuffer.draw(tiles[size_t(i)]->texture, VertexBuffer::TRIANGLE_STRIP, 4 * i, 4);
}

void TiledSkin::layout()
{
    width = 0;
    height = 0;
    for (int32_t c = 0; c < columns; ++c)
        width += tiles[size_t(c)]->width;
    for (int32_t r = 0; r < rows; ++r)
        height += tiles[size_t(r * columns)]->height;
    // The origin is the grid's centre and y falls row by row: widths 256, 256 and 88 start at x =
    // -300, -44 and 212.
    float y = height / 2;
    for (int32_t r = 0; r < rows; ++r) {
        float x = -width / 2;
        const Quad* last = nullptr;
        for (int32_t c = 0; c < columns; ++c) {
            const int32_t i = r * columns + c;
            const Quad* q = tiles[size_t(i)];
            Vertex* v = vertexBuffer.vertices + 4 * i;
            v[0] = {x, y, 0.0f, 0xFFFFFFFFu, q->uv.uLeft, q->uv.vTop};
            v[1] = {x + q->width, y, 0.0f, 0xFFFFFFFFu, q->uv.uRight, q->uv.vTop};
            v[2] = {x, y - q->height, 0.0f, 0xFFFFFFFFu, q->uv.uLeft, q->uv.vBottom};
            v[3] = {x + q->width, y - q->height, 0.0f, 0xFFFFFFFFu, q->uv.uRight, q->uv.vBottom};
            x += q->width;
            last = q;
        }
        // The row's last cell sets the step down, while the total height came from column 0, so
        // the cells of a row need equal heights.
        if (last) y -= last->height;
    }
    vertexBuffer.upload();
}
