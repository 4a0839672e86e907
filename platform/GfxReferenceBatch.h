// Plain GL drawing of sprites on a device's own context, as a hand-written renderer would do
// it: each texture's sprites transformed into one vertex array and drawn with one call, by a
// shader that only modulates the texture by the tint. Measurements compare the device's own
// drawing with it; its pictures equal the device's for sprites tinted, alpha-tested above 0 and
// blended by source alpha.
#pragma once

#include "platform/GfxDevice.h"

#include <cstdint>
#include <vector>

class GfxDeviceImpl;

class GfxReferenceBatch
{
public:
    // A rectangle of halfWidth × halfHeight each side of its centre, placed by `world`.
    struct Sprite {
        Matrix world{1.0f};
        float halfWidth = 0, halfHeight = 0;
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        uint32_t tint = 0xFFFFFFFFu;
    };
    struct Group {
        GfxTexture* texture = nullptr;
        std::vector<Sprite> sprites;
    };

    explicit GfxReferenceBatch(GfxDevice* device);
    ~GfxReferenceBatch();
    GfxReferenceBatch(const GfxReferenceBatch&) = delete;
    GfxReferenceBatch& operator=(const GfxReferenceBatch&) = delete;

    // False when the shader could not be built.
    bool valid() const { return program != 0; }
    // Draws the groups in order onto the back buffer, in the device's viewport, with the given
    // view and projection; the device's drawing gathered so far goes first.
    void draw(const std::vector<Group>& groups, const Matrix& view, const Matrix& projection);
    uint32_t drawCalls = 0;

private:
    GfxDeviceImpl* device;
    uint32_t program = 0, vertexArray = 0, buffer = 0, sampler = 0;
    int32_t uPixelShift = -1, uTexture = -1;
    std::vector<float> vertices;
};
