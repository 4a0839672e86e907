// Plain GL drawing of sprites on a device's back buffer, as a hand-written renderer would do it:
// its own texture array of the sheets, every sprite transformed straight into one vertex array,
// one upload and one draw, by a shader that only modulates the texel by the tint. Measurements
// and tests hold the device's drawing against it; its pictures equal the device's for sprites
// tinted, alpha-tested above 0 and blended by source alpha.
#pragma once

#include "platform/GfxDevice.h"

#include <cstdint>
#include <vector>

class GfxDeviceImpl;

class GfxReferenceBatch
{
public:
    // A rectangle of halfWidth × halfHeight each side of its centre, placed by `world`, showing
    // a rectangle of sheet `layer`.
    struct Sprite {
        Matrix world{1.0f};
        float halfWidth = 0, halfHeight = 0;
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        uint32_t tint = 0xFFFFFFFFu;
        uint32_t layer = 0;
    };

    // Sheets of width × height A8R8G8B8 texels, rows from the top, one layer each.
    GfxReferenceBatch(GfxDevice* device, uint32_t width, uint32_t height,
                      const std::vector<std::vector<uint32_t>>& sheets);
    ~GfxReferenceBatch();
    GfxReferenceBatch(const GfxReferenceBatch&) = delete;
    GfxReferenceBatch& operator=(const GfxReferenceBatch&) = delete;

    // False when the shader or the texture array could not be made.
    bool valid() const { return program != 0 && texture != 0; }
    // Draws the sprites in order onto the back buffer, in the device's viewport, with the given
    // view and projection and the device's filtering; the device's drawing gathered so far goes first.
    void draw(const Sprite* sprites, size_t count, const Matrix& view, const Matrix& projection);
    // Clears the device's viewport to an A8R8G8B8 colour.
    void clear(uint32_t colour);
    uint32_t drawCalls = 0;

private:
    GfxDeviceImpl* device;
    uint32_t program = 0, vertexArray = 0, buffer = 0, texture = 0;
    int32_t uPixelShift = -1, uTexture = -1;
    std::vector<float> vertices;
};
