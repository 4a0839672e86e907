// The drawing tests' fixture: an 800-pixel-wide window under the default camera, textures made
// from texels, quads over world rectangles and the frame read back pixel by pixel.
#pragma once

#include "support/GraphicsFixture.h"

#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/VertexBuffer.h"
#include "engine/media/images/Texture.h"

#include <memory>
#include <vector>

namespace drawingtest
{

using graphicstest::adapter;
using graphicstest::GraphicsFixture;

class DrawingTest : public GraphicsFixture
{
protected:
    ZeqGraphics* startWindowed800()
    {
        configure({{u"bFullScreen", u"No"}, {u"videoModeWidth", u"800"}});
        ZeqGraphics* g = start(adapter({{1920, 1080}}));
        // The default camera: the virtual screen on z = 0, eye shifted by the texel alignment.
        Matrix proj = matrixPerspectiveLH(2.0f, 2.0f * g->screenAspect, 1.0f, 1048576.0f);
        Matrix view = matrixLookAtLH(Vec3(0.5f, -0.5f, -400.0f), Vec3(0.5f, -0.5f, 0.0f), Vec3(0, 1, 0));
        g->dxDevice->setTransform(GFXTS_PROJECTION, &proj);
        g->dxDevice->setTransform(GFXTS_VIEW, &view);
        g->beginFrame();
        return g;
    }

    // A texture of the given texels, as a skin's texture would be once loaded.
    std::unique_ptr<Texture> texture(int w, int h, const std::vector<uint32_t>& texels, bool bHasAlpha = true)
    {
        auto t = std::make_unique<Texture>();
        EXPECT_EQ(gfxCreateTexture(graphics->dxDevice, w, h, 1, 0, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED, &t->dxTexture),
                  GFX_OK);
        GfxSurface* level = nullptr;
        t->dxTexture->getSurfaceLevel(0, &level);
        GfxRect r{0, 0, w, h};
        gfxLoadSurfaceFromMemory(level, nullptr, texels.data(), GFXFMT_A8R8G8B8, w * 4, &r);
        level->release();
        t->realWidth = w;
        t->realHeight = h;
        t->bHasAlpha = bHasAlpha;
        return t;
    }

    // A quad over world (l, t)–(r, b) with texture coordinates 0..1, tinted by `tint`.
    void quad(VertexBuffer& vb, float l, float t, float r, float b, uint32_t tint)
    {
        vb.setNumVertices(4);
        vb.vertices[0] = {l, t, 0, tint, 0, 0};
        vb.vertices[1] = {r, t, 0, 0xFFFFFFFF, 1, 0};
        vb.vertices[2] = {l, b, 0, 0xFFFFFFFF, 0, 1};
        vb.vertices[3] = {r, b, 0, 0xFFFFFFFF, 1, 1};
        vb.upload();
    }

    std::vector<uint32_t> frame()
    {
        std::unique_ptr<CapturedImage> image(graphics->captureBackBuffer());
        return image->pixels;
    }

    uint32_t pixel(const std::vector<uint32_t>& px, int x, int y) const { return px[size_t(y) * 800 + x]; }
};

} // namespace drawingtest
