// Resources of the device: vertex buffers, textures and surfaces, and the image helpers that
// copy pixels between them.
#include "platform/GfxDeviceImpl.h"

#include <algorithm>
#include <cstring>

using platform::gfx_detail::probe;
using platform::gfx_detail::ProbeInfo;

namespace
{

bool formatHasAlpha(GfxFormat f)
{
    return f == GFXFMT_A8R8G8B8 || f == GFXFMT_A1R5G5B5 || f == GFXFMT_A4R4G4B4 || f == GFXFMT_A2B10G10R10;
}

} // namespace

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
    textures.insert(t);
    *texture = t;
    return GFX_OK;
}

GfxResult GfxDeviceImpl::createImageSurface(uint32_t width, uint32_t height, GfxFormat format, GfxSurface** surface)
{
    if (!surface || width == 0 || height == 0 || format != GFXFMT_A8R8G8B8) return GFXERR_INVALIDCALL;
    auto* s = new GfxSurface(this, GfxSurface::IMAGE, width, height, format);
    surfaces.insert(s);
    *surface = s;
    return GFX_OK;
}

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

GfxVertexBuffer::~GfxVertexBuffer()
{
    if (device) {
        device->activate();
        device->unbindBuffer(this);
        if (glBuffer) glDeleteBuffers(1, &glBuffer);
        device->forget(this);
    }
}

GfxResult GfxVertexBuffer::lock(uint32_t offset, uint32_t size, void** data, uint32_t flags)
{
    if (!data || bLocked || offset > length) return GFXERR_INVALIDCALL;
    bLocked = true;
    // Size 0 locks to the end, as the classic API does.
    lockedFrom = offset;
    lockedTo = size == 0 || size > length - offset ? length : offset + size;
    *data = staging.data() + offset;
    return GFX_OK;
}

GfxResult GfxVertexBuffer::unlock()
{
    if (!bLocked) return GFXERR_INVALIDCALL;
    bLocked = false;
    // Batched draws read the contents here; the GL copy is brought up to date, in place, only
    // before a draw that reads it.
    if (lockedTo > lockedFrom) {
        if (dirtyTo <= dirtyFrom) {
            dirtyFrom = lockedFrom;
            dirtyTo = lockedTo;
        } else {
            dirtyFrom = std::min(dirtyFrom, lockedFrom);
            dirtyTo = std::max(dirtyTo, lockedTo);
        }
    }
    return GFX_OK;
}

void GfxVertexBuffer::release()
{
    delete this;
}

GfxTexture::GfxTexture(GfxDeviceImpl* device, uint32_t width, uint32_t height, GfxFormat format)
    : device(device), width(width), height(height), format(format)
{
    device->forgetTextureBinding();
    glGenTextures(1, &glTexture);
    glBindTexture(GL_TEXTURE_2D, glTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

GfxTexture::~GfxTexture()
{
    if (device) {
        device->activate();
        device->unbindTexture(this);
        glDeleteTextures(1, &glTexture);
        device->forget(this);
    }
}

GfxResult GfxTexture::getLevelDesc(uint32_t level, GfxSurfaceDesc* desc) const
{
    if (level != 0 || !desc) return GFXERR_INVALIDCALL;
    desc->format = format;
    desc->width = width;
    desc->height = height;
    return GFX_OK;
}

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

GfxResult GfxSurface::lockRect(GfxLockedRect* locked, const GfxRect* rect, uint32_t flags)
{
    if (!locked || kind != IMAGE) return GFXERR_INVALIDCALL;
    locked->pitch = static_cast<int32_t>(width * 4);
    size_t offset = rect ? (size_t(rect->top) * width + size_t(rect->left)) * 4 : 0;
    locked->bits = pixels.data() + offset;
    return GFX_OK;
}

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
    return device->createTexture(std::max(width, 1u), std::max(height, 1u), 1, usage, format, pool, texture);
}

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
    if (w != d->backBufferWidth() || h != d->backBufferHeight()) return GFXERR_INVALIDCALL;
    d->activate();
    // What is still gathered belongs in the picture read back.
    d->flush();
    d->forgetFramebufferBinding();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d->backBufferFramebuffer());
    std::vector<uint8_t> rows(size_t(w) * h * 4);
    glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    bool opaque = !formatHasAlpha(source->format);
    // GL rows run from the bottom; surfaces run from the top.
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* out = dest->pixels.data() + size_t(y) * w * 4;
        std::memcpy(out, rows.data() + size_t(h - 1 - y) * w * 4, size_t(w) * 4);
        if (opaque)
            for (uint32_t x = 0; x < w; ++x)
                out[x * 4 + 3] = 0xFF;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, d->backBufferFramebuffer());
    return GFX_OK;
}

GfxResult gfxLoadSurfaceFromMemory(GfxSurface* dest, const GfxRect* destRect, const void* source, GfxFormat format,
                                   uint32_t pitch, const GfxRect* sourceRect)
{
    if (!dest || !source || !sourceRect || format != GFXFMT_A8R8G8B8) return GFXERR_INVALIDCALL;
    GfxRect d =
        destRect ? *destRect : GfxRect{0, 0, static_cast<int32_t>(dest->width), static_cast<int32_t>(dest->height)};
    const GfxRect& s = *sourceRect;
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
    // Draws gathered before the upload show the old texels.
    dest->device->textureWillChange(dest->texture);
    glBindTexture(GL_TEXTURE_2D, dest->texture->glTexture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pitch / 4));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Texture row 0 is the image's top row, so v grows downwards in the image as texture coordinates expect.
    glTexSubImage2D(GL_TEXTURE_2D, 0, d.left, d.top, w, h, GL_BGRA, GL_UNSIGNED_BYTE,
                    src + size_t(s.top) * pitch + size_t(s.left) * 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return GFX_OK;
}
