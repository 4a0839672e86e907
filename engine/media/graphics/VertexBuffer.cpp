// Vertex buffers and the one-colour overlays.
#include "engine/media/graphics/VertexBuffer.h"

#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/graphics/DeviceCheck.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Texture.h"

#include <cstring>

// Keeps two copies of the same vertices and draws from the device's one. Callers edit the memory
// array, then upload() copies the whole array across; draw() binds the device buffer, sets
// texture, blending and tint, and converts a vertex count into a primitive count. The overlay
// functions at the end build a short-lived VertexBuffer for a few vertices and go through the same
// path. Without a device the memory array still works, while upload and drawing do nothing.
ZEQ_REGISTER_CLASS(VertexBuffer, ZeqBase);

namespace
{
// Looked up anew at each use instead of being kept, because the graphics service can release its
// device and set the pointer to null while vertex buffers still exist.
GfxDevice* device()
{
    return zeq && zeq->pZeqGraphics ? zeq->pZeqGraphics->dxDevice : nullptr;
}
} // namespace

VertexBuffer::VertexBuffer(int32_t count)
{
    setNumVertices(count);
}

VertexBuffer::~VertexBuffer()
{
    releaseDXobject();
    delete[] vertices;
}

void VertexBuffer::releaseDXobject()
{
    if (dxVBuffer) {
        dxVBuffer->release();
        dxVBuffer = nullptr;
    }
}

// An unchanged count returns early and keeps the contents. Otherwise the new array starts
// uninitialised, so it has to be filled before upload() or draw(). A count of zero or less leaves
// no array and no device buffer, and the other methods test for that before touching vertex 0.
void VertexBuffer::setNumVertices(int32_t count)
{
    if (count == numVertices) return;
    releaseDXobject();
    delete[] vertices;
    vertices = nullptr;
    numVertices = count;
    if (count > 0) {
        vertices = new Vertex[static_cast<size_t>(count)];
        createDXobject();
    }
}

// Releases the old buffer first, so it can be called repeatedly without leaking one. The new
// device buffer holds none of the array's vertices until upload() runs.
void VertexBuffer::createDXobject()
{
    releaseDXobject();
    GfxDevice* d = device();
    // Without any graphics service (tools, programs that only read object packets) there is
    // nothing to draw on: the vertices live in memory only, and upload and draw skip them.
    if (!d) return;
    GfxResult result = d->createVertexBuffer(static_cast<uint32_t>(numVertices) * sizeof(Vertex), GFXUSAGE_WRITEONLY,
                                             D3DFVF_ZEQVERTEX, GFXPOOL_MANAGED, &dxVBuffer);
    if (gfxFailed(result))
        ZEQ_DEVICE_FAILED(result, "zeq->pZeqGraphics->dxDevice->CreateVertexBuffer( vertices*sizeof(Vertex), "
                                  "D3DUSAGE_WRITEONLY, D3DFVF_ZEQVERTEX, D3DPOOL_MANAGED, &dxVBuffer )");
}

void VertexBuffer::upload()
{
    if (numVertices <= 0 || !dxVBuffer) return;
    void* data = nullptr;
    size_t bytes = static_cast<size_t>(numVertices) * sizeof(Vertex);
    // A failed lock leaves the device copy as it was: the frame draws the old vertices.
    if (gfxFailed(dxVBuffer->lock(0, 0, &data, GFXLOCK_DISCARD))) return;
    std::memcpy(data, vertices, bytes);
    dxVBuffer->unlock();
    // Counted after a successful copy, so skipped uploads and failed locks do not show in the
    // statistic.
    if (zeq) ++zeq->vertexBufferWrites;
}

void VertexBuffer::setColor(uint32_t color, bool all)
{
    if (numVertices <= 0) return;
    vertices[0].color = color;
    // Vertex 0 alone needs no upload: draw() reads the tint from the memory array, not from the
    // device buffer.
    if (!all) return;
    for (int32_t i = 0; i < numVertices; ++i)
        vertices[i].color = color;
    upload();
}

void VertexBuffer::draw(Texture* texture, int kind, int32_t firstVertex, int32_t count)
{
    if (numVertices <= 0) return;
    // With 6 vertices and firstVertex 2, a negative count becomes 4.
    if (count < 0) count = numVertices - firstVertex;
    if (zeq) zeq->verticesDrawn += count;
    GfxDevice* d = device();
    ZeqGraphics* g = zeq ? zeq->pZeqGraphics : nullptr;
    if (!d || !g) return;
    bool bBlendOff = false;
    if (!texture) {
        d->setTexture(0, nullptr);
    } else {
        texture->setOnDevice();
        // A texture without alpha is drawn with blending off; bBlendOff remembers this so that the
        // state setGlobalRenderState() established is put back after the draw.
        if (!texture->bHasAlpha) {
            d->setRenderState(GFXRS_ALPHABLENDENABLE, 0);
            bBlendOff = true;
        }
    }
    // During an alpha capture the factor stays at the white set by setGlobalRenderState(), so the
    // object's tint does not enter the coverage mask.
    if (!g->bAlphaCapture) d->setRenderState(GFXRS_TEXTUREFACTOR, vertices[0].color);

    // Lists use up separate vertices, while strips and fans share them: 6 vertices make 2
    // triangles as a list but 4 as a strip or fan.
    GfxPrimitiveType type;
    int32_t primitives;
    switch (kind) {
    case POINT_LIST:
        type = GFXPT_POINTLIST;
        primitives = count;
        break;
    case LINE_LIST:
        type = GFXPT_LINELIST;
        primitives = count / 2;
        break;
    case LINE_STRIP:
        type = GFXPT_LINESTRIP;
        primitives = count - 1;
        break;
    case TRIANGLE_LIST:
        type = GFXPT_TRIANGLELIST;
        primitives = count / 3;
        break;
    case TRIANGLE_STRIP:
        type = GFXPT_TRIANGLESTRIP;
        primitives = count - 2;
        break;
    case TRIANGLE_FAN:
        type = GFXPT_TRIANGLEFAN;
        primitives = count - 2;
        break;
    default:
        ZEQ_ERROR(u"Unknown primitive type %d", kind);
    }
    d->setStreamSource(0, dxVBuffer, sizeof(Vertex));
    // Too few vertices for one primitive draw nothing.
    if (primitives > 0 && firstVertex >= 0)
        d->drawPrimitive(type, static_cast<uint32_t>(firstVertex), static_cast<uint32_t>(primitives));

    // The debug passes below call draw() with a null texture and leave here, which ends the
    // recursion after one level. It also means that zeq is known to be non-null below, since g
    // came from it.
    if (!texture) return;
    if (bBlendOff) d->setRenderState(GFXRS_ALPHABLENDENABLE, 1);
    int debugLevel = zeq->debugLevel;
    if (debugLevel & 0x40) {
        uint32_t kept = vertices[0].color;
        setColor(0x40FFFFFFu, true);
        draw(nullptr, kind, firstVertex, count);
        setColor(kept, true);
    }
    if (debugLevel & 0x08) draw(nullptr, LINE_STRIP, firstVertex, count);
}

namespace
{
void drawOverlay(const Vertex* v, int32_t count, int kind)
{
    GfxDevice* d = device();
    if (!d) return;
    VertexBuffer buffer(count);
    std::memcpy(buffer.vertices, v, sizeof(Vertex) * static_cast<size_t>(count));
    buffer.upload();
    Matrix identity = matrixIdentity();
    // The corners are already in world units. The previous world transform is not put back
    // afterwards.
    d->setTransform(GFXTS_WORLD, &identity);
    // An overlay has no texture: it shows its colour, blended by its alpha, as a renderable of that
    // colour would, whatever the draw before it left in the first stage (after a white sprite the
    // stage selects the texture alone, and a missing texture is white).
    ZeqGraphics* g = zeq ? zeq->pZeqGraphics : nullptr;
    // The mask pass needs its own colour operation, so the stage is left alone while capturing.
    // Otherwise 0x40FFFFFF, for example, selects the plain texture colour but modulates alpha,
    // because its alpha is not 0xFF.
    if (g && !g->bAlphaCapture) {
        const uint32_t color = v[0].color;
        d->setTextureStageState(0, GFXTSS_COLOROP,
                                (color & 0x00FFFFFFu) == 0x00FFFFFFu ? GFXTOP_SELECTARG1 : GFXTOP_MODULATE);
        d->setTextureStageState(0, GFXTSS_ALPHAOP, color >> 24 == 0xFFu ? GFXTOP_SELECTARG1 : GFXTOP_MODULATE);
    }
    buffer.draw(nullptr, kind, 0, count);
}
} // namespace

void drawFilledRect(const FloatRect& r, uint32_t color)
{
    // The corners zigzag, as a strip requires: triangles 0-1-2 and 1-2-3 share the diagonal and
    // cover the rectangle. Listing them around the edge would not fill it.
    const Vertex v[4] = {{r.left, r.top, 0, color, 0, 0},
                         {r.right, r.top, 0, color, 0, 0},
                         {r.left, r.bottom, 0, color, 0, 0},
                         {r.right, r.bottom, 0, color, 0, 0}};
    drawOverlay(v, 4, VertexBuffer::TRIANGLE_STRIP);
}

void drawRectOutline(const FloatRect& r, uint32_t color)
{
    // The fifth vertex repeats the first, so the strip's four lines close the outline.
    const Vertex v[5] = {{r.left, r.top, 0, color, 0, 0},
                         {r.right, r.top, 0, color, 0, 0},
                         {r.right, r.bottom, 0, color, 0, 0},
                         {r.left, r.bottom, 0, color, 0, 0},
                         {r.left, r.top, 0, color, 0, 0}};
    drawOverlay(v, 5, VertexBuffer::LINE_STRIP);
}

void drawLine(float x0, float y0, float x1, float y1, uint32_t colorA, uint32_t colorB)
{
    if (colorB == 0) colorB = colorA;
    const Vertex v[2] = {{x0, y0, 0, colorA, 0, 0}, {x1, y1, 0, colorB, 0, 0}};
    drawOverlay(v, 2, VertexBuffer::LINE_STRIP);
}
