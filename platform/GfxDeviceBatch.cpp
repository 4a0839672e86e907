// Drawing: draws of triangles that share render state are transformed on the CPU into one
// growing batch, each vertex carrying its texture's page unit and layer (a batch binds up to eight
// pages, one per texture unit), and go to GL as one draw when the state changes, when a page finds
// no free unit, before a clear, a read-back, an upload to or release of a texture of a bound page,
// and at the end of the scene; painter's order is kept because a batch only ever grows at its end.
// GL state is shadowed: what is already set is not sent again.
#include "platform/GfxDeviceImpl.h"

#include <algorithm>
#include <cstring>

using platform::gfx_detail::TexturePage;

namespace
{

GLenum blendFactor(uint32_t b)
{
    switch (b) {
    case GFXBLEND_ZERO:
        return GL_ZERO;
    case GFXBLEND_ONE:
        return GL_ONE;
    case GFXBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case GFXBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case GFXBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case GFXBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case GFXBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case GFXBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case GFXBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case GFXBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    default:
        return GL_ONE;
    }
}

GLint wrapMode(uint32_t a)
{
    switch (a) {
    case GFXTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case GFXTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

// The GL mode and the number of vertices a draw of primitiveCount primitives reads.
bool primitiveVertices(GfxPrimitiveType type, uint32_t primitiveCount, GLenum* mode, uint64_t* vertices)
{
    switch (type) {
    case GFXPT_POINTLIST:
        *mode = GL_POINTS;
        *vertices = primitiveCount;
        return true;
    case GFXPT_LINELIST:
        *mode = GL_LINES;
        *vertices = uint64_t(primitiveCount) * 2;
        return true;
    case GFXPT_LINESTRIP:
        *mode = GL_LINE_STRIP;
        *vertices = uint64_t(primitiveCount) + 1;
        return true;
    case GFXPT_TRIANGLELIST:
        *mode = GL_TRIANGLES;
        *vertices = uint64_t(primitiveCount) * 3;
        return true;
    case GFXPT_TRIANGLESTRIP:
        *mode = GL_TRIANGLE_STRIP;
        *vertices = uint64_t(primitiveCount) + 2;
        return true;
    case GFXPT_TRIANGLEFAN:
        *mode = GL_TRIANGLE_FAN;
        *vertices = uint64_t(primitiveCount) + 2;
        return true;
    default:
        return false;
    }
}

// A vertex of a stream source (the 24-byte layout).
struct SourceVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(SourceVertex) == 24);

// c / 255 for every byte c, divided once: a sprite's tint is unpacked on every draw.
struct ByteFractions {
    float value[256];
    ByteFractions()
    {
        for (int c = 0; c < 256; ++c)
            value[c] = float(c) / 255.0f;
    }
};
const ByteFractions byteFractions;

void unpackFactor(uint32_t f, float* out)
{
    out[0] = byteFractions.value[(f >> 16) & 0xFF];
    out[1] = byteFractions.value[(f >> 8) & 0xFF];
    out[2] = byteFractions.value[f & 0xFF];
    out[3] = byteFractions.value[f >> 24];
}

} // namespace

GfxDeviceImpl::DrawState GfxDeviceImpl::currentDrawState() const
{
    DrawState s;
    s.bTextured = boundTexture && boundTexture->page;
    s.magFilter = stageStates[GFXTSS_MAGFILTER] == GFXTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    s.minFilter = stageStates[GFXTSS_MINFILTER] == GFXTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    s.addressU = static_cast<uint32_t>(wrapMode(stageStates[GFXTSS_ADDRESSU]));
    s.addressV = static_cast<uint32_t>(wrapMode(stageStates[GFXTSS_ADDRESSV]));
    // State that has no effect is left at zero, so that it does not split a batch.
    s.blend = renderStates[GFXRS_ALPHABLENDENABLE] ? 1 : 0;
    if (s.blend) {
        s.srcBlend = blendFactor(renderStates[GFXRS_SRCBLEND]);
        s.destBlend = blendFactor(renderStates[GFXRS_DESTBLEND]);
    }
    uint32_t cull = renderStates[GFXRS_CULLMODE];
    s.cull = cull == GFXCULL_CCW || cull == GFXCULL_CW ? cull : GFXCULL_NONE;
    s.colorOp = stageStates[GFXTSS_COLOROP];
    s.colorArg1 = stageStates[GFXTSS_COLORARG1];
    s.colorArg2 = stageStates[GFXTSS_COLORARG2];
    s.alphaOp = stageStates[GFXTSS_ALPHAOP];
    s.alphaArg1 = stageStates[GFXTSS_ALPHAARG1];
    s.alphaArg2 = stageStates[GFXTSS_ALPHAARG2];
    s.alphaFunc = renderStates[GFXRS_ALPHATESTENABLE] ? renderStates[GFXRS_ALPHAFUNC] : 0;
    if (s.alphaFunc) s.alphaRef = renderStates[GFXRS_ALPHAREF] & 0xFF;
    s.viewportX = viewport.x;
    s.viewportY = viewport.y;
    s.viewportWidth = viewport.width;
    s.viewportHeight = viewport.height;
    return s;
}

void GfxDeviceImpl::applyTextureParameters(const DrawState& s, TexturePage* const* pages, uint32_t pageCount)
{
    // An untextured draw samples nothing: whatever arrays are bound stay.
    const uint32_t wanted[4] = {s.magFilter, s.minFilter, s.addressU, s.addressV};
    const GLenum names[4] = {GL_TEXTURE_MAG_FILTER, GL_TEXTURE_MIN_FILTER, GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T};
    for (uint32_t unit = 0; unit < pageCount; ++unit) {
        TexturePage* page = pages[unit];
        if (shadow.texture[unit] != page->id) {
            if (shadow.activeUnit != unit) {
                glActiveTexture(GL_TEXTURE0 + unit);
                shadow.activeUnit = unit;
            }
            glBindTexture(GL_TEXTURE_2D_ARRAY, page->id);
            shadow.texture[unit] = page->id;
        }
        uint32_t* applied = page->sampler;
        for (int i = 0; i < 4; ++i) {
            if (applied[i] == wanted[i]) continue;
            if (shadow.activeUnit != unit) {
                glActiveTexture(GL_TEXTURE0 + unit);
                shadow.activeUnit = unit;
            }
            glTexParameteri(GL_TEXTURE_2D_ARRAY, names[i], static_cast<GLint>(wanted[i]));
            applied[i] = wanted[i];
        }
    }
}

bool GfxDeviceImpl::joinsBatch(DrawState& s)
{
    if (batchCount == 0) return true;
    DrawState& b = batchState;
    if (s.bTextured != b.bTextured) {
        // The sampler settings matter only to the textured side.
        DrawState& textured = s.bTextured ? s : b;
        DrawState& untextured = s.bTextured ? b : s;
        untextured.bTextured = true;
        untextured.magFilter = textured.magFilter;
        untextured.minFilter = textured.minFilter;
        untextured.addressU = textured.addressU;
        untextured.addressV = textured.addressV;
    }
    return s == b;
}

int GfxDeviceImpl::batchUnitFor(TexturePage* page)
{
    for (uint32_t i = 0; i < batchPageCount; ++i)
        if (batchPages[i] == page) return static_cast<int>(i);
    if (batchPageCount == batchUnits) return -1;
    batchPages[batchPageCount] = page;
    return static_cast<int>(batchPageCount++);
}

bool GfxDeviceImpl::applyDrawState(const DrawState& s, const Matrix* matrix, TexturePage* const* pages,
                                   uint32_t pageCount)
{
    Program* p = programFor(s, pageCount, matrix == nullptr);
    if (!p) return false;
    if (shadow.framebuffer != framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        shadow.framebuffer = framebuffer;
    }
    const GLint rect[4] = {static_cast<GLint>(s.viewportX),
                           static_cast<GLint>(params.backBufferHeight) -
                               static_cast<GLint>(s.viewportY + s.viewportHeight),
                           static_cast<GLint>(s.viewportWidth), static_cast<GLint>(s.viewportHeight)};
    if (std::memcmp(rect, shadow.viewport, sizeof(rect)) != 0) {
        glViewport(rect[0], rect[1], rect[2], rect[3]);
        std::memcpy(shadow.viewport, rect, sizeof(rect));
    }
    if (shadow.program != p->id) {
        glUseProgram(p->id);
        shadow.program = p->id;
    }
    if (matrix && std::memcmp(p->matrix, &(*matrix)[0][0], sizeof(p->matrix)) != 0) {
        glUniformMatrix4fv(p->uMatrix, 1, GL_FALSE, &(*matrix)[0][0]);
        std::memcpy(p->matrix, &(*matrix)[0][0], sizeof(p->matrix));
    }
    const float shift[2] = {1.0f / static_cast<float>(s.viewportWidth), 1.0f / static_cast<float>(s.viewportHeight)};
    if (std::memcmp(p->pixelShift, shift, sizeof(shift)) != 0) {
        glUniform2f(p->uPixelShift, shift[0], shift[1]);
        std::memcpy(p->pixelShift, shift, sizeof(shift));
    }
    const float ref = static_cast<float>(s.alphaRef);
    if (std::memcmp(&p->alphaRef, &ref, sizeof(ref)) != 0) {
        glUniform1f(p->uAlphaRef, ref);
        p->alphaRef = ref;
    }
    applyTextureParameters(s, pages, pageCount);
    if (shadow.blend != static_cast<int>(s.blend)) {
        if (s.blend)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        shadow.blend = static_cast<int>(s.blend);
    }
    if (s.blend && (shadow.srcBlend != s.srcBlend || shadow.destBlend != s.destBlend)) {
        glBlendFunc(s.srcBlend, s.destBlend);
        shadow.srcBlend = s.srcBlend;
        shadow.destBlend = s.destBlend;
    }
    if (shadow.cull != s.cull) {
        // Culling in the classic screen space (y down) sees windings mirrored in GL's (y up).
        if (s.cull == GFXCULL_NONE) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glFrontFace(GL_CCW);
            glCullFace(s.cull == GFXCULL_CCW ? GL_BACK : GL_FRONT);
        }
        shadow.cull = s.cull;
    }
    return true;
}

GfxResult GfxDeviceImpl::drawPrimitive(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    if (!streamSource || vertexFormat == 0) return GFXERR_INVALIDCALL;
    GLenum mode;
    uint64_t vertices;
    if (!primitiveVertices(type, primitiveCount, &mode, &vertices)) return GFXERR_INVALIDCALL;
    if (primitiveCount == 0) return GFX_OK;
    if ((uint64_t(startVertex) + vertices) * 24 > streamSource->length) return GFXERR_INVALIDCALL;
    activate();
    bool bTriangles = type == GFXPT_TRIANGLELIST || type == GFXPT_TRIANGLESTRIP || type == GFXPT_TRIANGLEFAN;
    if (bBatching && bTriangles) {
        appendToBatch(type, startVertex, primitiveCount);
        return GFX_OK;
    }
    flush();
    drawDirect(mode, startVertex, vertices);
    return GFX_OK;
}

void GfxDeviceImpl::appendToBatch(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    const uint32_t packed = renderStates[GFXRS_TEXTUREFACTOR];
    if (packed != factorPacked) {
        unpackFactor(packed, factorUnpacked);
        factorPacked = packed;
    }
    const float* factor = factorUnpacked;
    // Whether the factor is white and opaque: the only part of it that can change the draw state.
    const uint32_t factorClass = ((packed & 0x00FFFFFFu) == 0x00FFFFFFu ? 1u : 0u) | (packed >> 24 == 0xFF ? 2u : 0u);
    TexturePage* page = boundTexture ? boundTexture->page : nullptr;
    if (!bJoinsBatch || factorClass != joinedFactorClass || batchCount == 0) {
        if (bStateDirty) {
            cachedState = currentDrawState();
            bStateDirty = false;
        }
        DrawState s = cachedState;
        // Selecting an argument equals modulating it by a factor of exactly 1, so an untinted draw
        // (which selects) joins the tinted ones around it (which modulate by the factor).
        if (s.colorOp == GFXTOP_SELECTARG1 && (s.colorArg2 & 0xF) == GFXTA_TFACTOR && (factorClass & 1))
            s.colorOp = GFXTOP_MODULATE;
        if (s.alphaOp == GFXTOP_SELECTARG1 && (s.alphaArg2 & 0xF) == GFXTA_TFACTOR && (factorClass & 2))
            s.alphaOp = GFXTOP_MODULATE;
        if (!joinsBatch(s)) flush();
        batchState = s;
        // Until the state changes, the next draws join without being compared.
        bJoinsBatch = true;
        joinedFactorClass = factorClass;
    }
    int unit = 0;
    if (page) {
        unit = batchUnitFor(page);
        if (unit < 0) {
            // Every unit holds another page: the batch is drawn and this draw starts the next.
            const DrawState s = batchState;
            flush();
            batchState = s;
            bJoinsBatch = true;
            unit = batchUnitFor(page);
        }
    }
    // Multiplied in the same order as a direct draw's matrix, so that both give the same clip
    // coordinates to the last bit.
    const Matrix m = matrixMultiply(matrixMultiply(world, view), projection);
    const float layer = page ? static_cast<float>(uint32_t(unit) * LAYER_CODE_UNIT + boundTexture->layer) : -1.0f;
    // A list's vertices are each read once; a strip's or a fan's are shared by the triangles
    // round them, so each is transformed once and the triangles index it.
    const size_t count = size_t(primitiveCount) * 3;
    const size_t distinct = type == GFXPT_TRIANGLELIST ? count : size_t(primitiveCount) + 2;
    if (batchCount + distinct > batch.size()) batch.resize(std::max(batch.size() * 2, batchCount + distinct + 1024));
    if (batchIndexCount + count > batchIndices.size())
        batchIndices.resize(std::max(batchIndices.size() * 2, batchIndexCount + count + 1536));
    BatchVertex* out = batch.data() + batchCount;
    const uint8_t* source = streamSource->staging.data() + size_t(startVertex) * 24;
    for (size_t i = 0; i < distinct; ++i) {
        SourceVertex in;
        std::memcpy(&in, source + i * 24, sizeof(in));
        BatchVertex* v = out + i;
        // Component by component as the vertex shader computes M * v.
        v->x = m[0][0] * in.x + m[1][0] * in.y + m[2][0] * in.z + m[3][0];
        v->y = m[0][1] * in.x + m[1][1] * in.y + m[2][1] * in.z + m[3][1];
        v->z = m[0][2] * in.x + m[1][2] * in.y + m[2][2] * in.z + m[3][2];
        v->w = m[0][3] * in.x + m[1][3] * in.y + m[2][3] * in.z + m[3][3];
        v->color = in.color;
        v->u = in.u;
        v->v = in.v;
        v->factor[0] = factor[0];
        v->factor[1] = factor[1];
        v->factor[2] = factor[2];
        v->factor[3] = factor[3];
        v->layer = layer;
    }
    uint32_t* index = batchIndices.data() + batchIndexCount;
    const auto base = static_cast<uint32_t>(batchCount);
    if (type == GFXPT_TRIANGLELIST) {
        for (uint32_t i = 0; i < count; ++i)
            index[i] = base + i;
    } else if (type == GFXPT_TRIANGLESTRIP && primitiveCount == 2) {
        // A quad, the common case: (0 1 2) (2 1 3).
        index[0] = base;
        index[1] = base + 1;
        index[2] = base + 2;
        index[3] = base + 2;
        index[4] = base + 1;
        index[5] = base + 3;
    } else {
        // Strips and fans become lists with each triangle's winding and last vertex as GL has them.
        for (uint32_t i = 0; i < primitiveCount; ++i) {
            if (type == GFXPT_TRIANGLESTRIP) {
                index[0] = base + (i % 2 ? i + 1 : i);
                index[1] = base + (i % 2 ? i : i + 1);
            } else {
                index[0] = base;
                index[1] = base + i + 1;
            }
            index[2] = base + i + 2;
            index += 3;
        }
    }
    batchCount += distinct;
    batchIndexCount += count;
}

size_t GfxDeviceImpl::streamToRing(GLenum target, size_t* capacity, size_t* offset, const void* data, size_t bytes)
{
    if (bytes > *capacity) {
        *capacity = std::max<size_t>(*capacity * 2, size_t(1) << 20);
        while (*capacity < bytes)
            *capacity *= 2;
        glBufferData(target, static_cast<GLsizeiptr>(*capacity), nullptr, GL_STREAM_DRAW);
        *offset = 0;
    } else if (*offset + bytes > *capacity) {
        glBufferData(target, static_cast<GLsizeiptr>(*capacity), nullptr, GL_STREAM_DRAW);
        *offset = 0;
    }
    // The range was never written since the buffer was last orphaned, so no draw reads it: it is
    // written without waiting for the draws before it, which an upload would do.
    void* mapped = glMapBufferRange(target, static_cast<GLintptr>(*offset), static_cast<GLsizeiptr>(bytes),
                                    GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (mapped) {
        std::memcpy(mapped, data, bytes);
        glUnmapBuffer(target);
    } else {
        glBufferSubData(target, static_cast<GLintptr>(*offset), static_cast<GLsizeiptr>(bytes), data);
    }
    const size_t at = *offset;
    *offset += bytes;
    return at;
}

void GfxDeviceImpl::flush()
{
    if (batchCount == 0) return;
    activate();
    const uint32_t pageCount = batchPageCount;
    batchPageCount = 0;
    bJoinsBatch = false;
    if (!applyDrawState(batchState, nullptr, batchPages, pageCount)) {
        batchCount = 0;
        batchIndexCount = 0;
        return;
    }
    // The vertex array holds the index ring's binding; the vertex ring is bound for the write.
    if (shadow.vertexArray != batchArray) {
        glBindVertexArray(batchArray);
        shadow.vertexArray = batchArray;
    }
    glBindBuffer(GL_ARRAY_BUFFER, batchBuffer);
    const size_t vertexAt =
        streamToRing(GL_ARRAY_BUFFER, &ringCapacity, &ringOffset, batch.data(), batchCount * sizeof(BatchVertex));
    const size_t indexAt = streamToRing(GL_ELEMENT_ARRAY_BUFFER, &indexRingCapacity, &indexRingOffset,
                                        batchIndices.data(), batchIndexCount * sizeof(uint32_t));
    glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(batchIndexCount), GL_UNSIGNED_INT,
                             reinterpret_cast<const void*>(indexAt),
                             static_cast<GLint>(vertexAt / sizeof(BatchVertex)));
    ++drawCalls;
    batchCount = 0;
    batchIndexCount = 0;
}

void GfxDeviceImpl::drawDirect(GLenum mode, uint32_t startVertex, uint64_t vertices)
{
    TexturePage* page = boundTexture ? boundTexture->page : nullptr;
    const Matrix m = matrixMultiply(matrixMultiply(world, view), projection);
    if (!applyDrawState(currentDrawState(), &m, &page, page ? 1 : 0)) return;
    GfxVertexBuffer* b = streamSource;
    if (!b->glBuffer) {
        glGenBuffers(1, &b->glBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, b->glBuffer);
        glBufferData(GL_ARRAY_BUFFER, b->length, b->staging.data(), GL_DYNAMIC_DRAW);
        b->dirtyFrom = b->dirtyTo = 0;
    }
    glBindBuffer(GL_ARRAY_BUFFER, b->glBuffer);
    if (b->dirtyTo > b->dirtyFrom) {
        glBufferSubData(GL_ARRAY_BUFFER, b->dirtyFrom, b->dirtyTo - b->dirtyFrom, b->staging.data() + b->dirtyFrom);
        b->dirtyFrom = b->dirtyTo = 0;
    }
    float factor[4];
    unpackFactor(renderStates[GFXRS_TEXTUREFACTOR], factor);
    glVertexAttrib4f(3, factor[0], factor[1], factor[2], factor[3]);
    glVertexAttrib1f(4, boundTexture && boundTexture->page ? static_cast<float>(boundTexture->layer) : -1.0f);
    if (shadow.vertexArray != vertexArray) {
        glBindVertexArray(vertexArray);
        shadow.vertexArray = vertexArray;
    }
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(0));
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<const void*>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<const void*>(16));
    glDrawArrays(mode, static_cast<GLint>(startVertex), static_cast<GLsizei>(vertices));
    ++drawCalls;
}

void GfxDeviceImpl::finish()
{
    activate();
    flush();
    glFinish();
}

void GfxDeviceImpl::setBatching(bool on)
{
    flush();
    bBatching = on;
}

bool GfxDeviceImpl::batchSamples(const TexturePage* page) const
{
    if (!batchCount || !page) return false;
    for (uint32_t i = 0; i < batchPageCount; ++i)
        if (batchPages[i] == page) return true;
    return false;
}

void GfxDeviceImpl::unbindTexture(GfxTexture* t)
{
    if (batchSamples(t->page)) flush();
    if (boundTexture == t) {
        boundTexture = nullptr;
        markStateDirty();
    }
}

void GfxDeviceImpl::textureWillChange(GfxTexture* t)
{
    // The batch does not know which layers of its pages it reads: any upload to one sends it.
    if (batchSamples(t->page)) flush();
    forgetTextureBinding();
}
