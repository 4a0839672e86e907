// Plain GL drawing of sprites on a device's back buffer, as a hand-written renderer would do it:
// its own texture array of the sheets of each size, every sprite transformed straight into one
// vertex array, one upload and one draw per run of sprites of one array, by a shader that only modulates the texel by
// the tint. Measurements and tests hold the device's drawing against it; its pictures equal the device's for sprites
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

    // A sheet of A8R8G8B8 texels, rows from the top.
    struct Sheet {
        uint32_t width = 0, height = 0;
        std::vector<uint32_t> texels;
    };

    // Sheets of width × height, one layer each of one texture array.
    GfxReferenceBatch(GfxDevice* device, uint32_t width, uint32_t height,
                      const std::vector<std::vector<uint32_t>>& sheets);
    // Sheets of any sizes: those of one size share an array, and a sprite's `layer` is its
    // sheet's index here. Still one upload a frame, and one draw per run of sprites whose
    // sheets share an array.
    GfxReferenceBatch(GfxDevice* device, const std::vector<Sheet>& sheets);
    ~GfxReferenceBatch();
    GfxReferenceBatch(const GfxReferenceBatch&) = delete;
    GfxReferenceBatch& operator=(const GfxReferenceBatch&) = delete;

    // False when the shader or the texture array could not be made.
    bool valid() const { return program != 0 && !arrays.empty(); }
    // Draws the sprites in order onto the back buffer, in the device's viewport, with the given
    // view and projection and the device's filtering; the device's drawing gathered so far goes first.
    void draw(const Sprite* sprites, size_t count, const Matrix& view, const Matrix& projection);
    // Clears the device's viewport to an A8R8G8B8 colour.
    void clear(uint32_t colour);
    uint32_t drawCalls = 0;
    // Each sprite as four vertices and six indices into them (a quad index list made once and
    // grown with the sprites), as an indexed sprite renderer draws: the same triangles, with
    // two vertices fewer a sprite to write, upload and shade. Off: six vertices a sprite.
    bool bIndexed = false;

private:
    void build(const std::vector<Sheet>& sheets);

    GfxDeviceImpl* device;
    uint32_t program = 0, vertexArray = 0, buffer = 0, indexBuffer = 0;
    size_t indexedSprites = 0;
    int32_t uPixelShift = -1, uTexture = -1;
    // The GL arrays, and for each sheet its array and layer there.
    std::vector<uint32_t> arrays;
    std::vector<uint32_t> sheetArray, sheetLayer;
    std::vector<float> vertices;
};
