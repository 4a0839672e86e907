// The graphics layer on SDL2 and OpenGL 3.3 core. The fixed-function stage 0 (texture and
// texture factor, select or modulate), the alpha test and the transforms run in small shaders,
// one per stage setting; draws are gathered into batches (GfxDeviceBatch.cpp). The back buffer
// is an offscreen colour buffer of exactly the presented size, read back for screenshots and
// scaled onto the window at present. Geometry is shifted by half a pixel so that pixel centres
// sit where the classic API puts them (on integer coordinates): the cameras' texel alignment
// then lands texels exactly on pixels.
#include "platform/GfxDeviceImpl.h"

#include <algorithm>
#include <cstddef>

using platform::gfx_detail::probe;

namespace
{

// Maps a requested back-buffer format to the renderbuffer's storage. X1R5G5B5 shares the
// one-bit-alpha storage of A1R5G5B5. Whatever is not listed becomes GL_RGB8, including X8R8G8B8,
// which reset() puts in place of an unknown format.
GLenum backBufferInternalFormat(GfxFormat f)
{
    switch (f) {
    case GFXFMT_A8R8G8B8:
        return GL_RGBA8;
    case GFXFMT_R5G6B5:
        return GL_RGB565;
    case GFXFMT_X1R5G5B5:
    case GFXFMT_A1R5G5B5:
        return GL_RGB5_A1;
    default:
        return GL_RGB8;
    }
}

} // namespace

// Also names codes that have no GFXERR_ constant, such as the two that validateDevice() returns.
// GFX_OK has no case, so it gives null like an unknown code. The names are string literals, so the
// caller frees nothing.
const char* gfxResultName(GfxResult r)
{
    // GfxResult is signed and failures are negative; the cast lets the unsigned case labels match
    // them.
    switch (static_cast<uint32_t>(r)) {
    case 0x88760868ul:
        return "D3DERR_DEVICELOST";
    case 0x88760869ul:
        return "D3DERR_DEVICENOTRESET";
    case 0x8876086Aul:
        return "D3DERR_NOTAVAILABLE";
    case 0x8876086Cul:
        return "D3DERR_INVALIDCALL";
    case 0x8876017Cul:
        return "D3DERR_OUTOFVIDEOMEMORY";
    case 0x8007000Eul:
        return "E_OUTOFMEMORY";
    case 0x80004005ul:
        return "E_FAIL";
    case 0x88760827ul:
        return "D3DERR_DRIVERINTERNALERROR";
    case 0x8876086Bul:
        return "D3DERR_INVALIDDEVICE";
    case 0x8876086Dul:
        return "D3DERR_DRIVERINVALIDCALL";
    case 0x88760818ul:
        return "D3DERR_WRONGTEXTUREFORMAT";
    case 0x8876081Dul:
        return "D3DERR_CONFLICTINGRENDERSTATE";
    case 0x88760819ul:
        return "D3DERR_UNSUPPORTEDCOLOROPERATION";
    case 0x8876081Aul:
        return "D3DERR_UNSUPPORTEDCOLORARG";
    case 0x8876081Bul:
        return "D3DERR_UNSUPPORTEDALPHAOPERATION";
    case 0x8876081Cul:
        return "D3DERR_UNSUPPORTEDALPHAARG";
    case 0x8876081Eul:
        return "D3DERR_UNSUPPORTEDFACTORVALUE";
    case 0x88760820ul:
        return "D3DERR_TOOMANYOPERATIONS";
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// The device.

bool GfxDeviceImpl::init(GfxPresentParams* p)
{
    // Builds the GL objects that outlive a reset first, then lets reset() make the back buffer and
    // the default state. False means the device cannot draw; the destructor still cleans up what
    // was made.
    activate();
    glGenVertexArrays(1, &vertexArray);
    // The batch layout never changes: it is set once on a vertex array of its own.
    glGenVertexArrays(1, &batchArray);
    glGenBuffers(1, &batchBuffer);
    glGenBuffers(1, &batchIndexBuffer);
    glBindVertexArray(batchArray);
    glBindBuffer(GL_ARRAY_BUFFER, batchBuffer);
    // The index ring stays bound to the batch's vertex array, which holds that binding.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batchIndexBuffer);
    for (GLuint i = 0; i < 4; ++i)
        glEnableVertexAttribArray(i);
    const GLsizei stride = sizeof(BatchVertex);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(BatchVertex, x)));
    // The colour is a packed 0xAARRGGBB word, which lies in little-endian memory as B, G, R, A.
    // GL_BGRA as the size makes GL swap it back to RGBA, and GL accepts that only with
    // normalization on.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(BatchVertex, color)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(BatchVertex, u)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(BatchVertex, factor)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(BatchVertex, layer)));
    // The stream sources' layout: the factor and the layer are constant attributes set for each draw.
    glBindVertexArray(vertexArray);
    // Attributes 3 and 4 stay disabled in this array, so the shader reads their current constant
    // values instead of a buffer.
    for (GLuint i = 0; i < 3; ++i)
        glEnableVertexAttribArray(i);
    glBindVertexArray(0);
    // The shadow records what is bound in GL so that a repeated bind can be skipped. It has to be
    // corrected wherever a bind bypasses it, as the one above does.
    shadow.vertexArray = 0;
    // GL assumes rows padded to 4 bytes by default. With 1, rows are taken as tightly packed
    // whatever their width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A batch binds its pages on units 0 and up, as many as the fragment stage may sample.
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    // The lower bound keeps one unit usable even if the query left units at 0.
    batchUnits = static_cast<uint32_t>(std::clamp<GLint>(units, 1, MAX_BATCH_PAGES));
    glActiveTexture(GL_TEXTURE0);
    shadow.activeUnit = 0;
    // reset() has to come before programFor(), because it fills in the states that
    // currentDrawState() describes. If it fails, no program is built.
    GfxResult r = reset(p);
    // A driver that cannot build the default stage's program cannot draw anything.
    return !gfxFailed(r) && programFor(currentDrawState(), 1) != nullptr;
}

// The window must still exist here, since its handle is needed to detach the context. Resource
// objects themselves are not deleted, only cut loose: their owners may still hold pointers to
// them, so the device pointer in each is cleared.
GfxDeviceImpl::~GfxDeviceImpl()
{
    activate();
    // Draws still gathered are dropped, not flushed.
    batchCount = 0;
    batchIndexCount = 0;
    // Resources the owner did not release yet lose their GL objects with the context.
    for (GfxVertexBuffer* b : buffers) {
        glDeleteBuffers(1, &b->glBuffer);
        b->device = nullptr;
    }
    for (GfxTexture* t : textures) {
        // The pages are deleted just below, so a texture that outlives the device must not keep a
        // pointer to one.
        t->device = nullptr;
        t->page = nullptr;
    }
    for (platform::gfx_detail::TexturePage* page : pages) {
        glDeleteTextures(1, &page->id);
        delete page;
    }
    pages.clear();
    for (GfxSurface* s : surfaces)
        s->device = nullptr;
    deletePrograms();
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteVertexArrays(1, &batchArray);
    glDeleteBuffers(1, &batchBuffer);
    glDeleteBuffers(1, &batchIndexBuffer);
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (colorBuffer) glDeleteRenderbuffers(1, &colorBuffer);
    // The context is detached from the thread before it is deleted, and all GL deletions have to
    // be done by then.
    SDL_GL_MakeCurrent(window->handle(), nullptr);
    SDL_GL_DeleteContext(context);
}

// Puts every state back to its start value, including the bindings, so after a reset the caller
// must set its texture, stream, vertex format and transforms again. The viewport comes from
// params, which must therefore already hold the new size.
void GfxDeviceImpl::setDefaultState()
{
    // Whatever is not set explicitly below starts at 0, so blending and the alpha test are off.
    std::fill(std::begin(renderStates), std::end(renderStates), 0u);
    renderStates[GFXRS_ZENABLE] = 0;
    renderStates[GFXRS_SRCBLEND] = GFXBLEND_ONE;
    renderStates[GFXRS_DESTBLEND] = GFXBLEND_ZERO;
    renderStates[GFXRS_CULLMODE] = GFXCULL_CCW;
    renderStates[GFXRS_ALPHAFUNC] = GFXCMP_ALWAYS;
    renderStates[GFXRS_LIGHTING] = 1;
    // Opaque white, which leaves a colour unchanged when it is modulated with the factor.
    renderStates[GFXRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    std::fill(std::begin(stageStates), std::end(stageStates), 0u);
    stageStates[GFXTSS_COLOROP] = GFXTOP_MODULATE;
    stageStates[GFXTSS_COLORARG1] = GFXTA_TEXTURE;
    stageStates[GFXTSS_COLORARG2] = GFXTA_CURRENT;
    stageStates[GFXTSS_ALPHAOP] = GFXTOP_SELECTARG1;
    stageStates[GFXTSS_ALPHAARG1] = GFXTA_TEXTURE;
    stageStates[GFXTSS_ALPHAARG2] = GFXTA_CURRENT;
    stageStates[GFXTSS_ADDRESSU] = GFXTADDRESS_WRAP;
    stageStates[GFXTSS_ADDRESSV] = GFXTADDRESS_WRAP;
    stageStates[GFXTSS_MAGFILTER] = GFXTEXF_POINT;
    stageStates[GFXTSS_MINFILTER] = GFXTEXF_POINT;
    stageStates[GFXTSS_MIPFILTER] = GFXTEXF_NONE;
    world = view = projection = Matrix(1.0f);
    boundTexture = nullptr;
    streamSource = nullptr;
    vertexFormat = 0;
    viewport = GfxViewport();
    viewport.width = params.backBufferWidth;
    viewport.height = params.backBufferHeight;
    // The arrays were written directly, past the setters that would have marked the change.
    markStateDirty();
}

// Replaces the offscreen buffer using the size and format in params. On failure the new names are
// kept, so the next call or the destructor deletes them.
bool GfxDeviceImpl::createBackBuffer()
{
    // GL may hand out a deleted name again, so a remembered framebuffer name would prove nothing
    // about the new one.
    forgetState();
    if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
    if (colorBuffer) glDeleteRenderbuffers(1, &colorBuffer);
    glGenRenderbuffers(1, &colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, backBufferInternalFormat(params.backBufferFormat),
                          static_cast<GLsizei>(params.backBufferWidth), static_cast<GLsizei>(params.backBufferHeight));
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (ok) {
        glClearColor(0, 0, 0, 1);
        // glClear honours the scissor box, and a leftover one would leave part of the new buffer
        // undefined.
        glDisable(GL_SCISSOR_TEST);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    return ok;
}

// Only a simulated loss is reported. With lostTestsLeft at 2, two calls return GFXERR_DEVICELOST
// and the later ones GFXERR_DEVICENOTRESET, until reset() succeeds.
GfxResult GfxDeviceImpl::testCooperativeLevel()
{
    if (!bSimulatedLoss) return GFX_OK;
    if (lostTestsLeft > 0) {
        --lostTestsLeft;
        return GFXERR_DEVICELOST;
    }
    return GFXERR_DEVICENOTRESET;
}

GfxResult GfxDeviceImpl::reset(GfxPresentParams* p)
{
    // Requests are checked in full before params, the window or the back buffer change, so a
    // rejected one leaves those as they were. A null request is turned away first and does not use
    // up a simulated failure.
    if (!p) return GFXERR_INVALIDCALL;
    if (resetFailuresLeft > 0) {
        --resetFailuresLeft;
        // A failed reset leaves the device lost, so present() refuses until a later reset
        // succeeds.
        bSimulatedLoss = true;
        return GFXERR_INVALIDCALL;
    }
    activate();
    // What was gathered for the old back buffer has nowhere to go.
    batchCount = 0;
    batchIndexCount = 0;
    batchPageCount = 0;
    bJoinsBatch = false;
    // Sizes are filled in on a copy; the caller's structure keeps its zeros.
    GfxPresentParams next = *p;
    // Each missing dimension is taken from the client area on its own: 0x600 in an 800x620 window
    // becomes 800x600. A client area of zero counts as 1 pixel. Full screen gets no such help, and
    // a zero there is rejected below.
    if (next.windowed && (next.backBufferWidth == 0 || next.backBufferHeight == 0)) {
        int w = 0, h = 0;
        window->getClientSize(&w, &h);
        if (next.backBufferWidth == 0) next.backBufferWidth = static_cast<uint32_t>(std::max(w, 1));
        if (next.backBufferHeight == 0) next.backBufferHeight = static_cast<uint32_t>(std::max(h, 1));
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (next.backBufferWidth == 0 || next.backBufferHeight == 0 || next.backBufferWidth > uint32_t(maxSize) ||
        next.backBufferHeight > uint32_t(maxSize))
        return GFXERR_INVALIDCALL;
    if (next.backBufferFormat == GFXFMT_UNKNOWN) next.backBufferFormat = GFXFMT_X8R8G8B8;
    // From here on the new parameters are in force, even if creating the back buffer then fails.
    // Both createBackBuffer() and setDefaultState() read them.
    params = next;
    window->setFullScreen(!params.windowed);
    // Only full screen with GFXPRESENT_INTERVAL_ONE waits for the vertical retrace. Windowed mode
    // and the other intervals, the default included, swap at once.
    SDL_GL_SetSwapInterval(!params.windowed && params.fullScreenPresentationInterval == GFXPRESENT_INTERVAL_ONE ? 1
                                                                                                                : 0);
    if (!createBackBuffer()) return GFXERR_OUTOFVIDEOMEMORY;
    setDefaultState();
    // The loss ends only here, after every step has succeeded. An open scene is ended as well, so
    // the caller starts with beginScene().
    bSimulatedLoss = false;
    lostTestsLeft = 0;
    bInScene = false;
    return GFX_OK;
}

void GfxDeviceImpl::setDrawingDiscarded(bool on)
{
    // Without this, repeating the current setting would flush and so split a batch for nothing.
    if (on == bDrawingDiscarded) return;
    activate();
    // What is gathered so far belongs to the frame it was drawn in.
    flush();
    if (on)
        glEnable(GL_RASTERIZER_DISCARD);
    else
        glDisable(GL_RASTERIZER_DISCARD);
    bDrawingDiscarded = on;
}

// Scenes do not nest: a second begin fails and leaves the first one open.
GfxResult GfxDeviceImpl::beginScene()
{
    if (bInScene) return GFXERR_INVALIDCALL;
    bInScene = true;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::endScene()
{
    if (!bInScene) return GFXERR_INVALIDCALL;
    // Draws gathered during the scene reach GL here at the latest, unless a clear, a present or
    // the like has flushed them earlier.
    flush();
    bInScene = false;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::clear(uint32_t count, const GfxRect* rects, uint32_t flags, uint32_t color, float z,
                               uint32_t stencil)
{
    // There is only a colour buffer, so a request for depth or stencil alone succeeds without
    // doing anything, and z and stencil go unused.
    if (!(flags & GFXCLEAR_TARGET)) return GFX_OK;
    activate();
    // Earlier draws must reach the buffer before the clear; flushed later, they would appear on
    // top of it.
    flush();
    if (shadow.framebuffer != framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        shadow.framebuffer = framebuffer;
    }
    // The colour is 0xAARRGGBB: 0xFF8000FF gives red 128/255, green 0, blue 1 and alpha 1.
    glClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f, (color & 0xFF) / 255.0f,
                 ((color >> 24) & 0xFF) / 255.0f);
    glEnable(GL_SCISSOR_TEST);
    auto clearRect = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
        // Everything cleared stays inside the viewport.
        l = std::max<int32_t>(l, static_cast<int32_t>(viewport.x));
        t = std::max<int32_t>(t, static_cast<int32_t>(viewport.y));
        r = std::min<int32_t>(r, static_cast<int32_t>(viewport.x + viewport.width));
        b = std::min<int32_t>(b, static_cast<int32_t>(viewport.y + viewport.height));
        // A rectangle wholly outside the viewport ends up empty or inverted, and glScissor rejects
        // negative sizes.
        if (r <= l || b <= t) return;
        // Rectangles count rows from the top, GL from the bottom. With a height of 600, top 100
        // and bottom 200 give a scissor y of 400 and a height of 100.
        glScissor(l, static_cast<GLint>(params.backBufferHeight) - b, r - l, b - t);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    // A null list means the whole buffer even when count is not 0; clearRect still cuts it to the
    // viewport.
    if (count == 0 || !rects) {
        clearRect(0, 0, static_cast<int32_t>(params.backBufferWidth), static_cast<int32_t>(params.backBufferHeight));
    } else {
        for (uint32_t i = 0; i < count; ++i)
            clearRect(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    }
    glDisable(GL_SCISSOR_TEST);
    return GFX_OK;
}

// Finds where the back buffer lands in a target of the given size. It serves both present() and
// windowToBackBuffer(), which keeps pointer positions in step with the picture. The y values count
// from the bottom, as GL does.
void GfxDeviceImpl::presentRect(int width, int height, int* x0, int* y0, int* x1, int* y1) const
{
    int bw = static_cast<int>(params.backBufferWidth), bh = static_cast<int>(params.backBufferHeight);
    *x0 = 0;
    *y0 = 0;
    *x1 = width;
    *y1 = height;
    // Windowed, the picture fills the whole target, stretched if the shapes differ.
    if (params.windowed || width <= 0 || height <= 0) return;
    // Full screen keeps the mode's shape on a desktop of another shape: bars, as a display would.
    if (int64_t(width) * bh > int64_t(height) * bw) {
        // The target is wider than the mode, so bars go left and right. For 1024x768 on 1920x1200,
        // w is 1200 * 1024 / 768 = 1600, and x runs from 160 to 1760. The 64-bit products avoid
        // overflow, and comparing them avoids rounding.
        int w = static_cast<int>(int64_t(height) * bw / bh);
        *x0 = (width - w) / 2;
        *x1 = *x0 + w;
    } else {
        // The target is as wide as the mode or narrower, so bars go above and below. For 640x480
        // on 1280x1024, h is 960, and y runs from 32 to 992.
        int h = static_cast<int>(int64_t(width) * bh / bw);
        *y0 = (height - h) / 2;
        *y1 = *y0 + h;
    }
}

void GfxDeviceImpl::windowToBackBuffer(float* x, float* y)
{
    int ww = 0, wh = 0;
    // This takes the size in window units, not the drawable's pixels that present() uses, as the
    // two can differ on high-density displays. With 1024x768 shown full screen on 1920x1200, the
    // point (960, 600) becomes ((960 - 160) * 1024 / 1600, 600 * 768 / 1200) = (512, 384). A point
    // over a bar comes out negative or beyond the back buffer and is not clamped.
    SDL_GetWindowSize(window->handle(), &ww, &wh);
    if (ww <= 0 || wh <= 0) return;
    int x0, y0, x1, y1;
    presentRect(ww, wh, &x0, &y0, &x1, &y1);
    // Window y runs down, as back-buffer rows do; the bars above and left stay outside.
    *x = (*x - static_cast<float>(x0)) * static_cast<float>(params.backBufferWidth) / static_cast<float>(x1 - x0);
    *y = (*y - static_cast<float>(wh - y1)) * static_cast<float>(params.backBufferHeight) / static_cast<float>(y1 - y0);
}

GfxResult GfxDeviceImpl::present()
{
    // A refused present draws nothing and is not counted.
    if (bSimulatedLoss) return GFXERR_DEVICELOST;
    activate();
    flush();
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(window->handle(), &dw, &dh);
    int bw = static_cast<int>(params.backBufferWidth), bh = static_cast<int>(params.backBufferHeight);
    int x0, y0, x1, y1;
    presentRect(dw, dh, &x0, &y0, &x1, &y1);
    // The window shows the back buffer as it was last drawn, discarded frames or not.
    if (bDrawingDiscarded) glDisable(GL_RASTERIZER_DISCARD);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glDisable(GL_SCISSOR_TEST);
    // Clears the whole window, because the blit does not touch the bars.
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // At equal size the pixels are copied exactly; filtering is used only when the picture is
    // scaled.
    glBlitFramebuffer(0, 0, bw, bh, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT,
                      (x1 - x0 == bw && y1 - y0 == bh) ? GL_NEAREST : GL_LINEAR);
    if (bDrawingDiscarded) glEnable(GL_RASTERIZER_DISCARD);
    SDL_GL_SwapWindow(window->handle());
    // The two binds above left the window as the draw target. Later draws and clears must go to
    // the offscreen buffer again, and the shadow has to agree.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    shadow.framebuffer = framebuffer;
    ++presents;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::setViewport(const GfxViewport* v)
{
    // The viewport must be non-empty and lie inside the back buffer: on an 800 pixel wide buffer,
    // x 400 with width 401 is refused. A refusal keeps the old one.
    if (!v || v->width == 0 || v->height == 0 || v->x + v->width > params.backBufferWidth ||
        v->y + v->height > params.backBufferHeight)
        return GFXERR_INVALIDCALL;
    viewport = *v;
    markStateDirty();
    return GFX_OK;
}

GfxResult GfxDeviceImpl::getViewport(GfxViewport* v)
{
    if (!v) return GFXERR_INVALIDCALL;
    *v = viewport;
    return GFX_OK;
}

// Stores the value without checking that it makes sense for the state; only the index is limited,
// to the array's size. Setting a value that is already there does not mark the state dirty.
GfxResult GfxDeviceImpl::setRenderState(GfxRenderState state, uint32_t value)
{
    if (state >= 256) return GFXERR_INVALIDCALL;
    // The factor travels in the vertices: it never changes the draw state.
    if (state != GFXRS_TEXTUREFACTOR && renderStates[state] != value) markStateDirty();
    renderStates[state] = value;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::getRenderState(GfxRenderState state, uint32_t* value)
{
    if (state >= 256 || !value) return GFXERR_INVALIDCALL;
    *value = renderStates[state];
    return GFX_OK;
}

GfxResult GfxDeviceImpl::setTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t value)
{
    // Only stage 0 exists, and the other stages are refused, not ignored.
    if (stage != 0 || state >= 32) return GFXERR_INVALIDCALL;
    if (stageStates[state] != value) markStateDirty();
    stageStates[state] = value;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::getTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t* value)
{
    if (stage != 0 || state >= 32 || !value) return GFXERR_INVALIDCALL;
    *value = stageStates[state];
    return GFX_OK;
}

// Keeps a copy, so the caller may change or drop its matrix afterwards. Unlike the viewport and
// state setters, this does not mark the draw state dirty.
GfxResult GfxDeviceImpl::setTransform(GfxTransformType type, const Matrix* m)
{
    if (!m) return GFXERR_INVALIDCALL;
    switch (type) {
    case GFXTS_WORLD:
        world = *m;
        return GFX_OK;
    case GFXTS_VIEW:
        view = *m;
        return GFX_OK;
    case GFXTS_PROJECTION:
        projection = *m;
        return GFX_OK;
    }
    // The enum's values are 2, 3 and 256; another number cast to the type ends up here with
    // nothing changed.
    return GFXERR_INVALIDCALL;
}

GfxResult GfxDeviceImpl::getTransform(GfxTransformType type, Matrix* m)
{
    if (!m) return GFXERR_INVALIDCALL;
    switch (type) {
    case GFXTS_WORLD:
        *m = world;
        return GFX_OK;
    case GFXTS_VIEW:
        *m = view;
        return GFX_OK;
    case GFXTS_PROJECTION:
        *m = projection;
        return GFX_OK;
    }
    return GFXERR_INVALIDCALL;
}

GfxResult GfxDeviceImpl::setTexture(uint32_t stage, GfxTexture* texture)
{
    if (stage != 0) return GFXERR_INVALIDCALL;
    // Textures differ only in the page and layer their vertices carry; whether there is one at
    // all decides whether the sampler settings matter.
    if ((boundTexture && boundTexture->page) != (texture && texture->page)) markStateDirty();
    boundTexture = texture;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::setVertexShader(uint32_t fvf)
{
    // The three flags must match exactly, making 0x142; a subset or an extra flag is refused and
    // the previous format stays.
    if (fvf != (GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1)) return GFXERR_INVALIDCALL;
    vertexFormat = fvf;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::setStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t stride)
{
    // The stride is 24 bytes: 12 for the position, 4 for the colour and 8 for the texture
    // coordinates. A null buffer unbinds the stream, and then any stride is accepted.
    if (stream != 0 || (buffer && stride != 24)) return GFXERR_INVALIDCALL;
    streamSource = buffer;
    streamStride = stride;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::validateDevice(uint32_t* passes)
{
    // Zeroed first, so a refused setup reports no passes.
    if (passes) *passes = 0;
    uint32_t cop = stageStates[GFXTSS_COLOROP], aop = stageStates[GFXTSS_ALPHAOP];
    // Only the two operations are checked, each against the range 1 to 7; arguments, filters and
    // blend states are not. The default modulate (4) and select (2) pass and report one pass.
    if (cop < GFXTOP_DISABLE || cop > GFXTOP_ADD) return static_cast<int32_t>(0x88760819u);
    if (aop < GFXTOP_DISABLE || aop > GFXTOP_ADD) return static_cast<int32_t>(0x8876081Bu);
    if (passes) *passes = 1;
    return GFX_OK;
}

uint32_t GfxDeviceImpl::getAvailableTextureMem()
{
    // The figure comes from the adapter probe; the textures this device has created are not
    // subtracted here.
    return probe().textureMemory;
}

void GfxDeviceImpl::setGammaRamp(uint32_t flags, const GfxGammaRamp* ramp)
{
    // A null ramp leaves the current one in place. The flags are unused, and a failure in SDL is
    // not reported to the caller.
    if (ramp) SDL_SetWindowGammaRamp(window->handle(), ramp->red, ramp->green, ramp->blue);
}
