// Resources of the device: vertex buffers, textures and surfaces, and the image helpers that
// copy pixels between them.
#include "platform/GfxDeviceImpl.h"

#include <algorithm>
#include <cstring>

using platform::gfx_detail::probe;
using platform::gfx_detail::ProbeInfo;
using platform::gfx_detail::TexturePage;

namespace
{

// A page takes as many textures of its size as fit in this many bytes, within the layer
// limits: small sheets share one array, a large one may stand alone.
constexpr size_t PAGE_BYTES = size_t(8) << 20;
// Caps pages of small textures: 512 textures of 64x64 would fit in PAGE_BYTES, but the page gets
// 64 layers at most.
constexpr uint32_t PAGE_MAX_LAYERS = 64;

// Tells whether the fourth channel of a format carries meaning. The back buffer copy uses it to
// decide whether alpha must be forced to opaque.
bool formatHasAlpha(GfxFormat f)
{
    return f == GFXFMT_A8R8G8B8 || f == GFXFMT_A1R5G5B5 || f == GFXFMT_A4R4G4B4 || f == GFXFMT_A2B10G10R10;
}

} // namespace

// The buffer is recorded in the device's set, and its destructor takes it out again through
// forget. No GL object exists yet at this point.
GfxResult GfxDeviceImpl::createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, GfxPool pool,
                                            GfxVertexBuffer** buffer)
{
    if (!buffer || length == 0) return GFXERR_INVALIDCALL;
    activate();
    auto* b = new GfxVertexBuffer(this, length);
    buffers.insert(b);
    *buffer = b;
    return GFX_OK;
}

// Accepts only the two 32-bit formats, which matches the four bytes per texel that page allocation
// and uploads assume. Sizes beyond the GL limit are refused here; gfxCreateTexture is the entry
// point that shrinks them first.
GfxResult GfxDeviceImpl::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                       GfxFormat format, GfxPool pool, GfxTexture** texture)
{
    if (!texture || width == 0 || height == 0) return GFXERR_INVALIDCALL;
    if (format != GFXFMT_A8R8G8B8 && format != GFXFMT_X8R8G8B8) return GFXERR_INVALIDCALL;
    GLint maxSize = 0;
    activate();
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (width > uint32_t(maxSize) || height > uint32_t(maxSize)) return GFXERR_INVALIDCALL;
    auto* t = new GfxTexture(this, width, height, format);
    // The texture has not been registered yet, so its device is cleared before deletion. That
    // makes the destructor skip the unbinding, page removal and forget steps for a texture that
    // never got a layer.
    if (!placeTexture(t)) {
        t->device = nullptr;
        delete t;
        return GFXERR_OUTOFVIDEOMEMORY;
    }
    textures.insert(t);
    *texture = t;
    return GFX_OK;
}

// Image surfaces live in system memory, so no GL call is made and no context has to be current.
GfxResult GfxDeviceImpl::createImageSurface(uint32_t width, uint32_t height, GfxFormat format, GfxSurface** surface)
{
    if (!surface || width == 0 || height == 0 || format != GFXFMT_A8R8G8B8) return GFXERR_INVALIDCALL;
    auto* s = new GfxSurface(this, GfxSurface::IMAGE, width, height, format);
    surfaces.insert(s);
    *surface = s;
    return GFX_OK;
}

// Each call makes a new surface object that the caller must release. It describes the back buffer
// but holds no pixels; reading them goes through gfxLoadSurfaceFromSurface. Size and format are
// those in force at the time of the call.
GfxResult GfxDeviceImpl::getBackBuffer(uint32_t index, GfxSurface** surface)
{
    if (!surface || index != 0) return GFXERR_INVALIDCALL;
    auto* s = new GfxSurface(this, GfxSurface::BACK_BUFFER, params.backBufferWidth, params.backBufferHeight,
                             params.backBufferFormat);
    surfaces.insert(s);
    *surface = s;
    return GFX_OK;
}

// ---------------------------------------------------------------------------------------------
// Resources.

GfxVertexBuffer::GfxVertexBuffer(GfxDeviceImpl* device, uint32_t length)
    : device(device), length(length), staging(length, 0)
{
    // The GL copy is made by the first draw that reads it; batched draws never do.
}

// Without a device there is nothing to undo in GL. Otherwise the owning context must be current
// before the buffer name is deleted, since GL names belong to a context.
GfxVertexBuffer::~GfxVertexBuffer()
{
    if (device) {
        device->activate();
        device->unbindBuffer(this);
        if (glBuffer) glDeleteBuffers(1, &glBuffer);
        device->forget(this);
    }
}

// Hands out a pointer straight into the staging copy, so writes land there at once. One lock at a
// time is allowed. An offset equal to the length is accepted and gives an empty range.
GfxResult GfxVertexBuffer::lock(uint32_t offset, uint32_t size, void** data, uint32_t flags)
{
    if (!data || bLocked || offset > length) return GFXERR_INVALIDCALL;
    bLocked = true;
    // Size 0 locks to the end, as the classic API does.
    lockedFrom = offset;
    // Comparing with the space left avoids an overflow in offset + size and clips long requests:
    // with length 100, offset 80 and size 40, only 20 bytes remain, so the range ends at 100.
    lockedTo = size == 0 || size > length - offset ? length : offset + size;
    *data = staging.data() + offset;
    return GFX_OK;
}

// Adds the locked range to the dirty range, whether or not the caller wrote to all of it.
GfxResult GfxVertexBuffer::unlock()
{
    if (!bLocked) return GFXERR_INVALIDCALL;
    bLocked = false;
    // Batched draws read the contents here; the GL copy is brought up to date, in place, only
    // before a draw that reads it.
    if (lockedTo > lockedFrom) {
        // An end at or before the start means nothing is dirty, so the locked range is taken as it
        // is. Merging with an empty range would wrongly stretch it back to the old start.
        if (dirtyTo <= dirtyFrom) {
            dirtyFrom = lockedFrom;
            dirtyTo = lockedTo;
        } else {
            // A single range covers all changes. Dirty bytes 0 to 40 joined with a lock of 100 to
            // 160 give 0 to 160; the gap costs some extra upload but is correct, as staging holds
            // the whole buffer.
            dirtyFrom = std::min(dirtyFrom, lockedFrom);
            dirtyTo = std::max(dirtyTo, lockedTo);
        }
    }
    return GFX_OK;
}

// No references are counted: one release destroys the object, and the pointer must not be used
// afterwards.
void GfxVertexBuffer::release()
{
    delete this;
}

GfxTexture::GfxTexture(GfxDeviceImpl* device, uint32_t width, uint32_t height, GfxFormat format)
    : device(device), width(width), height(height), format(format)
{
}

// The order matters: the texture leaves the device's bindings while it still has its page, then
// gives back its layer, and is finally dropped from the device's set.
GfxTexture::~GfxTexture()
{
    if (device) {
        device->activate();
        device->unbindTexture(this);
        device->removeTexture(this);
        device->forget(this);
    }
}

// Gives the texture a layer in an array texture shared by textures of the same size. Format plays
// no part in the match, as all pages use the same storage. Returns false, with the texture
// unplaced, if a new page cannot be allocated. The device's context must be current.
bool GfxDeviceImpl::placeTexture(GfxTexture* t)
{
    TexturePage* page = nullptr;
    for (TexturePage* p : pages)
        if (p->width == t->width && p->height == t->height && p->used < p->capacity) {
            page = p;
            break;
        }
    bool bFresh = false;
    if (!page) {
        GLint maxLayers = 0;
        glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &maxLayers);
        const size_t bytes = size_t(t->width) * t->height * 4;
        // A 256x256 texture takes 262144 bytes, so 32 layers fit. A 2048x2048 one takes 16 MiB,
        // where the division gives 0 and the lower bound of 1 lets it have a page to itself.
        const size_t fit = std::max<size_t>(PAGE_BYTES / bytes, 1);
        const uint32_t capacity = static_cast<uint32_t>(
            std::min<size_t>({fit, PAGE_MAX_LAYERS, static_cast<size_t>(std::max(maxLayers, 1))}));
        // Clears errors left by earlier calls, so that the check after the allocation reports this
        // allocation alone.
        while (glGetError() != GL_NO_ERROR) {
        }
        forgetTextureBinding();
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D_ARRAY, id);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, static_cast<GLsizei>(t->width), static_cast<GLsizei>(t->height),
                     static_cast<GLsizei>(capacity), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        // Only level 0 exists. GL's default would expect a full mipmap chain and treat the texture
        // as incomplete under a mipmapping filter.
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
        if (glGetError() != GL_NO_ERROR) {
            glDeleteTextures(1, &id);
            return false;
        }
        // The page is recorded only after GL has accepted the storage, so a failed attempt leaves
        // no entry in the list.
        page = new TexturePage();
        page->id = id;
        page->width = t->width;
        page->height = t->height;
        page->capacity = capacity;
        page->layers.assign(capacity, nullptr);
        pages.push_back(page);
        bFresh = true;
    }
    uint32_t layer = 0;
    // Ends without a bounds check because the page has a free layer: either used was below
    // capacity or the page is new. This holds as long as used equals the number of non-null
    // entries.
    while (page->layers[layer])
        ++layer;
    page->layers[layer] = t;
    ++page->used;
    t->page = page;
    t->layer = layer;
    if (!bFresh) {
        // A layer given back keeps its old texels; a new texture starts cleared, as a fresh one does.
        textureWillChange(t);
        std::vector<uint8_t> zeros(size_t(t->width) * t->height * 4, 0);
        glBindTexture(GL_TEXTURE_2D_ARRAY, page->id);
        glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, static_cast<GLint>(layer), static_cast<GLsizei>(t->width),
                        static_cast<GLsizei>(t->height), 1, GL_BGRA, GL_UNSIGNED_BYTE, zeros.data());
    }
    return true;
}

// Frees the layer for reuse and deletes the page with its last texture. Clearing t->page makes a
// second call do nothing.
void GfxDeviceImpl::removeTexture(GfxTexture* t)
{
    TexturePage* page = t->page;
    if (!page) return;
    page->layers[t->layer] = nullptr;
    t->page = nullptr;
    if (--page->used > 0) return;
    // GL unbinds a deleted texture from every unit.
    for (GLuint& bound : shadow.texture)
        if (bound == page->id) bound = 0;
    glDeleteTextures(1, &page->id);
    pages.erase(std::find(pages.begin(), pages.end(), page));
    delete page;
}

// Binds the texture's page on unit 0 and keeps the recorded active unit in step with GL. The
// texture must have a page; the caller checks that.
void GfxDeviceImpl::bindForUpload(GfxTexture* t)
{
    forgetTextureBinding();
    if (shadow.activeUnit != 0) {
        glActiveTexture(GL_TEXTURE0);
        shadow.activeUnit = 0;
    }
    glBindTexture(GL_TEXTURE_2D_ARRAY, t->page->id);
}

GfxResult GfxTexture::getLevelDesc(uint32_t level, GfxSurfaceDesc* desc) const
{
    if (level != 0 || !desc) return GFXERR_INVALIDCALL;
    desc->format = format;
    desc->width = width;
    desc->height = height;
    return GFX_OK;
}

// The surface keeps a plain pointer to this texture and no pixels of its own; writing to it
// through gfxLoadSurfaceFromMemory uploads into the texture's layer.
GfxResult GfxTexture::getSurfaceLevel(uint32_t level, GfxSurface** surface)
{
    if (level != 0 || !surface || !device) return GFXERR_INVALIDCALL;
    auto* s = new GfxSurface(device, GfxSurface::TEXTURE_LEVEL, width, height, format);
    s->texture = this;
    device->surfaces.insert(s);
    *surface = s;
    return GFX_OK;
}

void GfxTexture::release()
{
    delete this;
}

GfxSurface::GfxSurface(GfxDeviceImpl* device, Kind kind, uint32_t width, uint32_t height, GfxFormat format)
    : device(device), kind(kind), width(width), height(height), format(format)
{
    // Only image surfaces own pixels, four bytes each and zeroed at first. For the other kinds the
    // vector stays empty, so code must check the kind before touching it.
    if (kind == IMAGE) pixels.assign(size_t(width) * height * 4, 0);
}

GfxSurface::~GfxSurface()
{
    if (device) device->forget(this);
}

GfxResult GfxSurface::getDesc(GfxSurfaceDesc* desc) const
{
    if (!desc) return GFXERR_INVALIDCALL;
    desc->format = format;
    desc->width = width;
    desc->height = height;
    return GFX_OK;
}

// The rectangle only moves the start pointer; the pitch stays that of the full row. For a width of
// 64 and a rectangle starting at left 3, top 2, the offset is (2 * 64 + 3) * 4 = 524 bytes and the
// pitch is 256.
GfxResult GfxSurface::lockRect(GfxLockedRect* locked, const GfxRect* rect, uint32_t flags)
{
    if (!locked || kind != IMAGE) return GFXERR_INVALIDCALL;
    locked->pitch = static_cast<int32_t>(width * 4);
    size_t offset = rect ? (size_t(rect->top) * width + size_t(rect->left)) * 4 : 0;
    locked->bits = pixels.data() + offset;
    return GFX_OK;
}

// Writes went directly into the pixels, so there is nothing to copy back, and no lock state is
// kept.
GfxResult GfxSurface::unlockRect()
{
    return kind == IMAGE ? GFX_OK : GFXERR_INVALIDCALL;
}

void GfxSurface::release()
{
    delete this;
}

// ---------------------------------------------------------------------------------------------
// Image helpers.

GfxResult gfxCreateTexture(GfxDevice* device, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                           GfxFormat format, GfxPool pool, GfxTexture** texture)
{
    if (!device) return GFXERR_INVALIDCALL;
    // Sizes beyond the device's limit are brought down to it, as the classic helper does.
    const ProbeInfo& info = probe();
    if (info.bValid) {
        width = std::min(width, info.caps.MaxTextureWidth);
        height = std::min(height, info.caps.MaxTextureHeight);
    }
    // The lower bound turns a requested size of 0 into 1. With a limit of 4096, a width of 5000
    // becomes 4096, so callers who need the true size should ask getLevelDesc. One level is
    // requested whatever the caller passed.
    return device->createTexture(std::max(width, 1u), std::max(height, 1u), 1, usage, format, pool, texture);
}

// Copies whole surfaces of equal size into an image surface, from another image or from the back
// buffer. Rectangles and texture sources are refused.
GfxResult gfxLoadSurfaceFromSurface(GfxSurface* dest, const GfxRect* destRect, GfxSurface* source,
                                    const GfxRect* sourceRect)
{
    if (!dest || !source || dest->kind != GfxSurface::IMAGE || destRect || sourceRect) return GFXERR_INVALIDCALL;
    if (dest->width != source->width || dest->height != source->height) return GFXERR_INVALIDCALL;
    uint32_t w = dest->width, h = dest->height;
    if (source->kind == GfxSurface::IMAGE) {
        dest->pixels = source->pixels;
        return GFX_OK;
    }
    if (source->kind != GfxSurface::BACK_BUFFER || !source->device) return GFXERR_INVALIDCALL;
    GfxDeviceImpl* d = source->device;
    // The surface's size was fixed when it was obtained; if the back buffer has a different size
    // now, the copy is refused.
    if (w != d->backBufferWidth() || h != d->backBufferHeight()) return GFXERR_INVALIDCALL;
    d->activate();
    // What is still gathered belongs in the picture read back.
    d->flush();
    // The framebuffer is bound directly below, so the device's record of the binding is dropped
    // first.
    d->forgetFramebufferBinding();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d->backBufferFramebuffer());
    std::vector<uint8_t> rows(size_t(w) * h * 4);
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    // In a format without alpha the fourth byte means nothing, yet the destination is A8R8G8B8, so
    // it is set to 0xFF to keep the picture from turning out transparent.
    bool opaque = !formatHasAlpha(source->format);
    // GL rows run from the bottom; surfaces run from the top.
    for (uint32_t y = 0; y < h; ++y) {
        // With 480 rows, output row 0 comes from GL row 479 and output row 479 from GL row 0.
        uint8_t* out = dest->pixels.data() + size_t(y) * w * 4;
        std::memcpy(out, rows.data() + size_t(h - 1 - y) * w * 4, size_t(w) * 4);
        if (opaque)
            for (uint32_t x = 0; x < w; ++x)
                out[x * 4 + 3] = 0xFF;
    }
    // Binds the back buffer for drawing as well as reading, so later draws go to it.
    glBindFramebuffer(GL_FRAMEBUFFER, d->backBufferFramebuffer());
    return GFX_OK;
}

// Copies a rectangle of 32-bit pixels from memory into an image surface or a texture's layer. The
// pitch is the length of a source row in bytes, and the source rectangle is required, as it alone
// tells the size.
GfxResult gfxLoadSurfaceFromMemory(GfxSurface* dest, const GfxRect* destRect, const void* source, GfxFormat format,
                                   uint32_t pitch, const GfxRect* sourceRect)
{
    if (!dest || !source || !sourceRect || format != GFXFMT_A8R8G8B8) return GFXERR_INVALIDCALL;
    GfxRect d =
        destRect ? *destRect : GfxRect{0, 0, static_cast<int32_t>(dest->width), static_cast<int32_t>(dest->height)};
    const GfxRect& s = *sourceRect;
    // The test below demands equal, non-empty sizes: source 10,10 to 42,42 is 32x32 and fits a
    // destination of 0,0 to 32,32. The signs are checked before right and bottom are compared as
    // unsigned values, where a negative number would look huge.
    int32_t w = s.right - s.left, h = s.bottom - s.top;
    // No filtering: only copies of equal size are offered.
    if (w <= 0 || h <= 0 || d.right - d.left != w || d.bottom - d.top != h || s.left < 0 || s.top < 0 || d.left < 0 ||
        d.top < 0 || uint32_t(d.right) > dest->width || uint32_t(d.bottom) > dest->height ||
        uint32_t(s.right) * 4 > pitch)
        return GFXERR_INVALIDCALL;
    const uint8_t* src = static_cast<const uint8_t*>(source);
    if (dest->kind == GfxSurface::IMAGE) {
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(dest->pixels.data() + (size_t(d.top + y) * dest->width + size_t(d.left)) * 4,
                        src + size_t(s.top + y) * pitch + size_t(s.left) * 4, size_t(w) * 4);
        return GFX_OK;
    }
    if (dest->kind != GfxSurface::TEXTURE_LEVEL || !dest->texture || !dest->device) return GFXERR_INVALIDCALL;
    dest->device->activate();
    // Tested before bindForUpload, which reads the page without a check.
    if (!dest->texture->page) return GFXERR_INVALIDCALL;
    // Draws gathered before the upload show the old texels.
    dest->device->textureWillChange(dest->texture);
    dest->device->bindForUpload(dest->texture);
    // GL counts the row length in pixels, not bytes: a pitch of 256 becomes 64. This lets it step
    // over the rest of each source row when the rectangle is narrower than the image.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / 4));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Texture row 0 is the image's top row, so v grows downwards in the image as texture coordinates expect.
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, d.left, d.top, static_cast<GLint>(dest->texture->layer), w, h, 1, GL_BGRA,
                    GL_UNSIGNED_BYTE, src + size_t(s.top) * pitch + size_t(s.left) * 4);
    // Back to tightly packed rows, which other uploads such as the clearing in placeTexture
    // expect.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return GFX_OK;
}
