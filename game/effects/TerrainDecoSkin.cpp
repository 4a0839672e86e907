// The terrain decoration's layout and its culled drawing.
#include "game/effects/TerrainDecoSkin.h"

#include "engine/core/system/ZeqServices.h"
#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{

// Lays a mesh along sampled terrain and draws the part of it that the camera can see. rebuild
// reads the settings and the terrain through deco, weighs each column with columnWeight, gives it
// a root and a leaf, and then updates the vertex buffer. It has to run before render, which
// returns at once while there are no knots. render takes the corners of the view at the owner's
// depth into terrain space, and visibleColumns turns them into the column range drawn from each
// row.
constexpr float PI = std::numbers::pi_v<float>;

} // namespace

float TerrainDecoSkin::columnWeight(uint32_t flags, int32_t i, int32_t n)
{
    const float s = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
    float w = 1.0f;
    const bool bIn = (flags & TerrainDecoSource::TAPER_IN) != 0;
    const bool bOut = (flags & TerrainDecoSource::TAPER_OUT) != 0;
    if (bIn && bOut)
        w = std::sin(s * PI);
    else if (bIn)
        w = std::sin(s * PI / 2.0f);
    else if (bOut)
        w = std::sin(s * PI / 2.0f + PI / 2.0f);
    // The fades replace the taper's weight in their quarter of the columns instead of multiplying
    // it. For n = 16 the quarter is 4, and columns 0 to 3 weigh 0, 0.4375, 0.75 and 0.9375.
    const int32_t quarter = n / 4;
    if ((flags & TerrainDecoSource::FADE_IN) && quarter > 0 && i < quarter) {
        const float f = 1.0f - static_cast<float>(i) / static_cast<float>(quarter);
        w = 1.0f - f * f;
    }
    // For n = 16, c is 11 and columns 12 to 15 fall from 0.9375 to 0. Below four columns the
    // quarter is 0 and c equals n - 1, so the last test skips the fade and with it a division by
    // zero.
    const int32_t c = n - quarter - 1;
    if ((flags & TerrainDecoSource::FADE_OUT) && i > c && (n - 1) > c) {
        const float f = static_cast<float>(i - c) / static_cast<float>((n - 1) - c);
        w = 1.0f - f * f;
    }
    return w;
}

void TerrainDecoSkin::rebuild()
{
    if (!deco || !deco->pTerrain || deco->pTerrain->sampleCount() < 1) return;
    const DecoTerrain& terrain = *deco->pTerrain;
    const uint32_t flags = deco->skinFlags;
    const int32_t columns = std::max(deco->skinSegmentsX, 2);
    // Two rows are the least the curl can work with, since it divides by rows - 1.
    const int32_t rows = std::max(deco->skinSegmentsY, 2);
    init(columns, rows);
    Quad* frame = deco->pSkinRefQuad;
    if (frame) setSourceQuad(frame, false, false, false);

    const int32_t count = terrain.sampleCount();
    const int32_t spacing = terrain.sampleSpacing();
    const int32_t edge = (flags & TerrainDecoSource::SECOND_EDGE) ? 1 : 0;
    const float textureWidth =
        frame && frame->texture && frame->texture->halfWidth > 0 ? static_cast<float>(frame->texture->halfWidth) : 1.0f;
    const float texScaleU = deco->skinTexScale.x != 0.0f ? deco->skinTexScale.x : 1.0f;
    const float sourceHeight = frame ? frame->height : 0.0f;
    const float bottomV = frame ? frame->uv.vBottom : 1.0f;
    const float topV = frame ? frame->uv.vTop : 0.0f;
    const bool bFlipV = (flags & TerrainDecoSource::FLIP_V) != 0;
    const float rootV = bFlipV ? topV : bottomV;
    const float baseLeafV = bFlipV ? bottomV : topV;
    const bool bShaped = !deco->bEditing;

    float h0 = 0.0f;
    for (int32_t i = 0; i < columns; ++i) {
        const int32_t e = i + deco->skinStartingSegmentX;
        // Columns past either end of the terrain reuse its end sample, while e stays unclamped so
        // that an absolute u keeps advancing.
        const int32_t k = std::clamp(e, 0, count - 1);
        const float h = terrain.height(edge, k);
        if (i == 0) h0 = h;
        const float x = static_cast<float>(i * spacing);
        const float y = h - h0;
        const V3 n = (flags & TerrainDecoSource::STRAIGHT_UP) ? V3(0.0f, 1.0f, 0.0f) : terrain.normal(edge, k);
        // With a start of 3 and a spacing of 32, column 2 lies 64 along the strip but 160 along
        // the terrain. Counting from the terrain gives strips with different starts the same u at
        // a shared sample, if their texture width and scale match.
        const float along = static_cast<float>((flags & TerrainDecoSource::ABSOLUTE_U) ? e * spacing : i * spacing);
        const float u = along / textureWidth / texScaleU;
        const float w = columnWeight(flags, i, columns);
        const float full = deco->skinTexScale.y * sourceHeight;
        // The signed distance from root to leaf. Terrain thickness ignores the column weight; the
        // frame's scaled height shrinks with it.
        float g =
            (flags & TerrainDecoSource::TERRAIN_THICKNESS) ? terrain.height(0, k) - terrain.height(1, k) : full * w;
        if (flags & TerrainDecoSource::OTHER_SIDE) g = -g;
        float leafV = baseLeafV;
        if ((flags & TerrainDecoSource::PARTIAL_V) && full != 0.0f) leafV = rootV + (bFlipV ? -g / full : g / full);
        // The first nudge fades with the column weight and the absolute one does not. The leaf is
        // measured from the nudged root, so both move together.
        const float nudge = deco->skinNudge.y * w + deco->skinNudgeAbs.y;
        V3 root(x + n.x * nudge, y + n.y * nudge, n.z * nudge);
        V3 leaf(root.x + n.x * g, root.y + n.y * g, root.z + n.z * g);
        if (bShaped) {
            root.z = -deco->zSlantRoot * std::fabs(g);
            leaf.z = -deco->zSlantLeaf * std::fabs(g);
        }
        UV rootUV{u, rootV};
        UV leafUV{u, leafV};
        if (flags & TerrainDecoSource::SWAP_UV) {
            rootUV = UV{rootV, u};
            leafUV = UV{leafV, u};
        }
        setColumn(i, root, 0, rootUV, leaf, 0, leafUV);
        if ((flags & TerrainDecoSource::CURL) && bShaped) {
            // The bulge is zero at the root and leaf rows and greatest halfway, where it is 1 -
            // 0.7071 = 0.2929 of |g|. It adds to the z that setColumn gave, so it has to follow
            // that call and precede the buffer update.
            for (int32_t j = 0; j < rows; ++j) {
                const float t = static_cast<float>(j) / static_cast<float>(rows - 1);
                knot(i, j).z += (std::sin(t * PI / 2.0f + PI / 4.0f) - std::sin(PI / 4.0f)) * std::fabs(g);
            }
        }
    }
    updateVertexBuffer();
    const float length = knot(columns - 1, 0).x;
    width = length;
    height = length;
    center = V3(length / 2.0f, 0.0f, 0.0f);
}

bool TerrainDecoSkin::visibleColumns(const V3 corners[4], int32_t* first, int32_t* last) const
{
    const int32_t columns = _knotsX;
    if (columns <= 7 || !deco || !deco->pTerrain) {
        *first = 0;
        *last = columns - 1;
        return columns > 0;
    }
    const DecoTerrain& terrain = *deco->pTerrain;
    const float w = terrain.width();
    const int32_t count = terrain.sampleCount();
    int32_t lo = 0;
    int32_t hi = 0;
    // The terrain may be turned against the view, so all four corners are searched for the lowest
    // and highest sample. With 101 samples, a width of 3200 and corners from x = -800 to 0, the
    // samples are 25 to 50; a start of 10 and the margin of 9 give columns 6 to 49.
    for (int c = 0; c < 4; ++c) {
        const float f = w > 0.0f ? std::clamp((corners[c].x + w / 2.0f) / w, 0.0f, 1.0f) : 0.0f;
        const int32_t index = static_cast<int32_t>(f * static_cast<float>(count - 1));
        lo = c == 0 ? index : std::min(lo, index);
        hi = c == 0 ? index : std::max(hi, index);
    }
    *first = std::max(lo - deco->skinStartingSegmentX - 9, 0);
    *last = std::min(hi - deco->skinStartingSegmentX + 9, columns - 1);
    // The range is empty when the view lies wholly before or after the mesh, even with the margin.
    return *first <= *last;
}

void TerrainDecoSkin::render(Renderable* owner)
{
    if (knots.empty()) return;
    vertexBuffer.setColor(owner->color, false);
    V3 corners[4];
    Context* context = zeq ? zeq->currentContext : nullptr;
    Camera* camera = context ? context->camera : nullptr;
    if (camera && deco && deco->pTerrain) {
        const float depth = owner->position.z;
        // The view's half width equals its distance from the eye, and aspect is height over width
        // here.
        const float halfW = std::fabs(depth - camera->eye.z);
        const float halfH = camera->aspect * halfW;
        const float cx = camera->target.x;
        const float cy = camera->target.y;
        const V3 world[4] = {V3(cx - halfW, cy + halfH, depth), V3(cx + halfW, cy + halfH, depth),
                             V3(cx - halfW, cy - halfH, depth), V3(cx + halfW, cy - halfH, depth)};
        for (int c = 0; c < 4; ++c)
            corners[c] = deco->pTerrain->worldToLocal(world[c]);
    }
    int32_t first = 0;
    int32_t last = _knotsX - 1;
    if (camera && !visibleColumns(corners, &first, &last)) return;
    // Each column has two vertices in a row's strip. With 20 columns, a range of 3 to 8 and row 1,
    // the draw starts at vertex 46 and takes 12.
    for (int32_t row = 0; row < lastRow; ++row)
        vertexBuffer.draw(texture, VertexBuffer::TRIANGLE_STRIP, 2 * (first + row * _knotsX), 2 * (last - first) + 2);
}
