// The GL device read back through its own capture path: stage 0 arithmetic, alpha test,
// blending, the classic pixel-centre convention, clears inside the viewport and the lost state.
#include "platform/GfxDevice.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{

// One vertex as the device reads it: position in 12 bytes, colour in 4, texture coordinates in 8.
// The field order has to agree with the XYZ, DIFFUSE and TEX1 flags given to setVertexShader, and
// the size with the stride of 24 in quad().
struct V {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(V) == 24);

// Gives each test a fresh 64 × 48 window and device. Tests set states, draw with quad() and
// compare the pixels that capture() returns.
class GfxDeviceTest : public ::testing::Test
{
protected:
    static constexpr int W = 64, H = 48;

    // A failed ASSERT ends SetUp early. GoogleTest then skips the test body but still runs
    // TearDown, so the pointers must be null until their object exists.
    void SetUp() override
    {
        window.reset(platform::Window::create("test", 0, 0, W, H, false));
        ASSERT_TRUE(window);
        system = GfxSystem::create();
        ASSERT_TRUE(system);
        GfxPresentParams pp;
        pp.backBufferWidth = W;
        pp.backBufferHeight = H;
        pp.backBufferFormat = GFXFMT_X8R8G8B8;
        pp.backBufferCount = 1;
        pp.swapEffect = GFXSWAPEFFECT_DISCARD;
        pp.windowed = true;
        ASSERT_EQ(system->createDevice(window.get(), true, &pp, &device), GFX_OK);
        device->setRenderState(GFXRS_LIGHTING, 0);
        device->setRenderState(GFXRS_ALPHABLENDENABLE, 1);
        device->setRenderState(GFXRS_SRCBLEND, GFXBLEND_SRCALPHA);
        device->setRenderState(GFXRS_DESTBLEND, GFXBLEND_INVSRCALPHA);
        device->setRenderState(GFXRS_ALPHAREF, 0);
        // With reference 0 and GREATER, a pixel whose alpha is 0 is dropped and any other alpha
        // passes on to blending.
        device->setRenderState(GFXRS_ALPHATESTENABLE, 1);
        device->setRenderState(GFXRS_ALPHAFUNC, GFXCMP_GREATER);
        device->setRenderState(GFXRS_CULLMODE, GFXCULL_NONE);
        // Colour and alpha are both texture × texture factor. The vertex colour is in neither
        // product, which the first test relies on.
        device->setTextureStageState(0, GFXTSS_COLOROP, GFXTOP_MODULATE);
        device->setTextureStageState(0, GFXTSS_COLORARG1, GFXTA_TEXTURE);
        device->setTextureStageState(0, GFXTSS_COLORARG2, GFXTA_TFACTOR);
        device->setTextureStageState(0, GFXTSS_ALPHAOP, GFXTOP_MODULATE);
        device->setTextureStageState(0, GFXTSS_ALPHAARG1, GFXTA_TEXTURE);
        device->setTextureStageState(0, GFXTSS_ALPHAARG2, GFXTA_TFACTOR);
        device->setVertexShader(GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1);
        // Pixel coordinates, y down: x 0..W → −1..1, y 0..H → 1..−1.
        Matrix proj = matrixIdentity();
        // Example: x = 8 gives 8 · 2 / 64 − 1 = −0.75, and y = 12 gives 12 · −2 / 48 + 1 = 0.5.
        proj[0][0] = 2.0f / W;
        proj[1][1] = -2.0f / H;
        proj[3][0] = -1.0f;
        proj[3][1] = 1.0f;
        device->setTransform(GFXTS_PROJECTION, &proj);
        ASSERT_EQ(device->createVertexBuffer(4 * 24, GFXUSAGE_WRITEONLY, 0x142, GFXPOOL_MANAGED, &vb), GFX_OK);
    }

    // Releases what was made from the device before the device, and the device before the system.
    // The window goes last, when the fixture itself is destroyed.
    void TearDown() override
    {
        if (texture) texture->release();
        if (vb) vb->release();
        if (device) device->release();
        if (system) system->release();
    }

    // Draws a rectangle as a strip of two triangles, in the order top left, top right, bottom
    // left, bottom right. The texture spans it once, from (0, 0) to (1, 1). Edges are in pixels,
    // and callers subtract 0.5 where whole pixels should be covered. A failed ASSERT leaves only
    // this helper, and the calling test goes on.
    void quad(float l, float t, float r, float b, uint32_t color = 0xFFFFFFFF)
    {
        V v[4] = {{l, t, 0, color, 0, 0}, {r, t, 0, color, 1, 0}, {l, b, 0, color, 0, 1}, {r, b, 0, color, 1, 1}};
        void* p = nullptr;
        // Each call rewrites the same four vertices from the start of the buffer, even while an
        // earlier quad is still waiting to be drawn.
        ASSERT_EQ(vb->lock(0, 0, &p, GFXLOCK_DISCARD), GFX_OK);
        std::memcpy(p, v, sizeof(v));
        vb->unlock();
        device->setStreamSource(0, vb, 24);
        ASSERT_EQ(device->drawPrimitive(GFXPT_TRIANGLESTRIP, 0, 2), GFX_OK);
    }

    // Fills the fixture's single texture from w · h texels, top row first. A test that releases it
    // must also set the member to null, or TearDown releases it again.
    void makeTexture(int w, int h, const std::vector<uint32_t>& texels)
    {
        ASSERT_EQ(gfxCreateTexture(device, w, h, 1, 0, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED, &texture), GFX_OK);
        GfxSurface* level = nullptr;
        ASSERT_EQ(texture->getSurfaceLevel(0, &level), GFX_OK);
        GfxRect r{0, 0, w, h};
        ASSERT_EQ(gfxLoadSurfaceFromMemory(level, nullptr, texels.data(), GFXFMT_A8R8G8B8, w * 4, &r), GFX_OK);
        // The level is a reference of its own and has to be given back apart from the texture.
        level->release();
    }

    // Copies the back buffer into an image that can be locked and returns W · H pixels, with pixel
    // (x, y) at y · W + x. The size is fixed, so the back buffer should still be W × H when a test
    // calls this.
    std::vector<uint32_t> capture()
    {
        GfxSurface* back = nullptr;
        GfxSurface* image = nullptr;
        EXPECT_EQ(device->getBackBuffer(0, &back), GFX_OK);
        EXPECT_EQ(device->createImageSurface(W, H, GFXFMT_A8R8G8B8, &image), GFX_OK);
        EXPECT_EQ(gfxLoadSurfaceFromSurface(image, nullptr, back, nullptr), GFX_OK);
        GfxLockedRect lr;
        image->lockRect(&lr, nullptr, GFXLOCK_READONLY);
        std::vector<uint32_t> px(W * H);
        // Copied row by row because the pitch of the locked image may be larger than W · 4 bytes.
        for (int y = 0; y < H; ++y)
            std::memcpy(&px[y * W], static_cast<uint8_t*>(lr.bits) + y * lr.pitch, W * 4);
        image->unlockRect();
        image->release();
        back->release();
        return px;
    }

    std::unique_ptr<platform::Window> window;
    GfxSystem* system = nullptr;
    GfxDevice* device = nullptr;
    // Stays usable across a device reset: the last test draws from it again without creating a new
    // one.
    GfxVertexBuffer* vb = nullptr;
    GfxTexture* texture = nullptr;
};

} // namespace

TEST_F(GfxDeviceTest, UntexturedQuadShowsTextureFactorNotVertexColour)
{
    device->clear(0, nullptr, GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->setTexture(0, nullptr);
    device->setRenderState(GFXRS_TEXTUREFACTOR, 0xFF3366CC);
    // The edges lie at 7.5 to 23.5 and 3.5 to 11.5. Pixel centres sit on whole numbers here, so
    // columns 8 to 23 and rows 4 to 11 are covered. The green vertex colour would show if the
    // stage used it.
    quad(-0.5f + 8, -0.5f + 4, -0.5f + 24, -0.5f + 12, 0xFF00FF00);
    auto px = capture();
    // The first and the last covered pixel, at opposite corners of the quad.
    EXPECT_EQ(px[4 * W + 8], 0xFF3366CCu);
    EXPECT_EQ(px[11 * W + 23], 0xFF3366CCu);
    // Exactly the covered pixels: the ones beside are untouched.
    EXPECT_EQ(px[4 * W + 7], 0xFF000000u);
    EXPECT_EQ(px[3 * W + 8], 0xFF000000u);
    EXPECT_EQ(px[12 * W + 8], 0xFF000000u);
    EXPECT_EQ(px[4 * W + 24], 0xFF000000u);
}

TEST_F(GfxDeviceTest, HalfTexelAlignmentGivesTexelExactBilinearOutput)
{
    // All 16 texels differ, so a shift by one texel cannot go unnoticed. Their alpha is full, so
    // alpha test and blending leave them as they are.
    std::vector<uint32_t> texels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF808080,
                                    0xFF102030, 0xFF405060, 0xFFA0B0C0, 0xFF112233, 0xFF445566, 0xFF778899,
                                    0xFFAABBCC, 0xFFDDEEFF, 0xFF123456, 0xFF654321};
    makeTexture(4, 4, texels);
    device->setTexture(0, texture);
    device->setTextureStageState(0, GFXTSS_MAGFILTER, GFXTEXF_LINEAR);
    device->setTextureStageState(0, GFXTSS_MINFILTER, GFXTEXF_LINEAR);
    device->setRenderState(GFXRS_TEXTUREFACTOR, 0xFFFFFFFF);
    device->clear(0, nullptr, GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Shifted by half a pixel up and left, every pixel centre meets a texel centre.
    quad(10 - 0.5f, 20 - 0.5f, 14 - 0.5f, 24 - 0.5f);
    auto px = capture();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(px[(20 + y) * W + 10 + x], texels[y * 4 + x]) << x << "," << y;

    // Unshifted, pixel centres fall on texel corners: the filter mixes four texels.
    device->clear(0, nullptr, GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Pixel (11, 21) now samples at u = v = 0.25, the corner shared by texels 0, 1, 4 and 5. Red
    // becomes about (255 + 0 + 0 + 128) / 4 = 96, which matches neither texel compared below.
    quad(10, 20, 14, 24);
    px = capture();
    EXPECT_NE(px[21 * W + 11], texels[1 * 4 + 1]);
    EXPECT_NE(px[21 * W + 11], texels[0]);
}

TEST_F(GfxDeviceTest, TextureIsTintedByFactorAndTransparentTexelsAreDiscarded)
{
    makeTexture(2, 1, {0xFF8080FF, 0x00FFFFFF});
    device->setTexture(0, texture);
    device->setRenderState(GFXRS_TEXTUREFACTOR, 0xFF80FF00);
    device->clear(0, nullptr, GFXCLEAR_TARGET, 0xFF102030, 1.0f, 0);
    quad(-0.5f, -0.5f, 2 - 0.5f, 1 - 0.5f);
    auto px = capture();
    // (0x80, 0x80, 0xFF) × (0x80, 0xFF, 0x00) / 255.
    uint32_t p = px[0];
    // 128 · 128 / 255 is about 64.25, or 0x40. The tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(int((p >> 16) & 0xFF), 0x40, 1);
    EXPECT_NEAR(int((p >> 8) & 0xFF), 0x80, 1);
    EXPECT_EQ(p & 0xFF, 0u);
    // The second texel has alpha 0, and 0 times the factor's alpha is still 0. That is not greater
    // than the reference, so the clear colour stays.
    EXPECT_EQ(px[1], 0xFF102030u);
}

TEST_F(GfxDeviceTest, ClearStaysInsideViewportAndViewportPlacesGeometry)
{
    // Painted while the viewport still spans the whole target, so red marks what the second clear
    // leaves alone.
    device->clear(0, nullptr, GFXCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    GfxViewport vp;
    vp.x = 8;
    vp.y = 6;
    vp.width = 48;
    vp.height = 36;
    ASSERT_EQ(device->setViewport(&vp), GFX_OK);
    device->clear(0, nullptr, GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    auto px = capture();
    // The viewport covers columns 8 to 55 and rows 6 to 41. The samples sit just inside and just
    // outside its top, bottom and right edges.
    EXPECT_EQ(px[5 * W + 30], 0xFFFF0000u);
    EXPECT_EQ(px[6 * W + 8], 0xFF000000u);
    EXPECT_EQ(px[41 * W + 55], 0xFF000000u);
    EXPECT_EQ(px[42 * W + 55], 0xFFFF0000u);
    EXPECT_EQ(px[20 * W + 56], 0xFFFF0000u);
}

TEST_F(GfxDeviceTest, SimulatedLossReportsLostThenNotResetUntilReset)
{
    EXPECT_EQ(device->testCooperativeLevel(), GFX_OK);
    // The argument 1 gives one answer of "lost"; the next query already says "not reset".
    // Presenting keeps failing as lost in both states.
    device->simulateDeviceLoss(1);
    EXPECT_EQ(device->testCooperativeLevel(), GFXERR_DEVICELOST);
    EXPECT_EQ(device->testCooperativeLevel(), GFXERR_DEVICENOTRESET);
    EXPECT_EQ(device->present(), GFXERR_DEVICELOST);
    // One reset is made to fail. The device must stay in the "not reset" state, and the same
    // parameters must then succeed.
    device->simulateResetFailures(1);
    GfxPresentParams pp;
    // Differs from the fixture's 64 × 48, so the size read below proves that the back buffer was
    // replaced.
    pp.backBufferWidth = 32;
    pp.backBufferHeight = 16;
    pp.backBufferFormat = GFXFMT_X8R8G8B8;
    pp.windowed = true;
    EXPECT_EQ(device->reset(&pp), GFXERR_INVALIDCALL);
    EXPECT_EQ(device->testCooperativeLevel(), GFXERR_DEVICENOTRESET);
    EXPECT_EQ(device->reset(&pp), GFX_OK);
    EXPECT_EQ(device->testCooperativeLevel(), GFX_OK);
    GfxSurface* back = nullptr;
    device->getBackBuffer(0, &back);
    GfxSurfaceDesc desc;
    back->getDesc(&desc);
    EXPECT_EQ(desc.width, 32u);
    EXPECT_EQ(desc.height, 16u);
    back->release();
    // A reset returns the states to their defaults.
    uint32_t v = 0;
    // SetUp switched blending on, so a 0 here can only come from the reset.
    device->getRenderState(GFXRS_ALPHABLENDENABLE, &v);
    EXPECT_EQ(v, 0u);
}

TEST(GfxSystem, ScriptedAdapterReplacesRealModes)
{
    GfxAdapterScript script;
    script.modes = {{800, 600, 60, GFXFMT_X8R8G8B8}, {2560, 1080, 60, GFXFMT_R5G6B5}};
    script.desktop = {1920, 1080, 60, GFXFMT_X8R8G8B8};
    GfxSystem::setAdapterScript(script);
    GfxSystem* s = GfxSystem::create();
    // Withdrawn right after creation, before an ASSERT can leave the test, so that later tests do
    // not inherit it. The system already created keeps its scripted modes.
    GfxSystem::setAdapterScript(std::nullopt);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getAdapterModeCount(), 2u);
    GfxDisplayMode m;
    EXPECT_EQ(s->enumAdapterModes(1, &m), GFX_OK);
    EXPECT_EQ(m.width, 2560u);
    EXPECT_EQ(m.format, GFXFMT_R5G6B5);
    GfxRect area;
    EXPECT_FALSE(s->getWorkArea(&area));
    GfxCaps caps;
    EXPECT_EQ(s->getDeviceCaps(&caps), GFX_OK);
    EXPECT_GE(caps.MaxTextureWidth, 1024u);
    s->release();
}

TEST_F(GfxDeviceTest, GatheredDrawsKeepPaintersOrderAndGoOutBeforeReadBacksUploadsReleasesAndResets)
{
    device->clear(0, nullptr, GFXCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->setTexture(0, nullptr);
    uint32_t draws = device->drawCallCount();
    // Two overlapping quads of one state: one GL draw, the later one on top.
    device->setRenderState(GFXRS_TEXTUREFACTOR, 0xFFFF0000);
    quad(-0.5f, -0.5f, 16 - 0.5f, 8 - 0.5f);
    device->setRenderState(GFXRS_TEXTUREFACTOR, 0xFF00FF00);
    quad(8 - 0.5f, -0.5f, 24 - 0.5f, 8 - 0.5f);
    // Neither the changed texture factor nor the rewritten vertex buffer forces a draw. Both quads
    // wait and go out as one call when capture() reads the pixels.
    EXPECT_EQ(device->drawCallCount(), draws);
    auto px = capture();
    EXPECT_EQ(device->drawCallCount(), draws + 1);
    // Column 4 lies in the first quad only. Column 12 lies in both (0 to 15 and 8 to 23), so it
    // shows which was drawn last.
    EXPECT_EQ(px[4 * W + 4], 0xFFFF0000u);
    EXPECT_EQ(px[4 * W + 12], 0xFF00FF00u);

    // A texture rewritten between two draws: the first keeps the old texels.
    device->setRenderState(GFXRS_TEXTUREFACTOR, 0xFFFFFFFF);
    makeTexture(1, 1, {0xFFFFFFFF});
    device->setTexture(0, texture);
    quad(-0.5f, 10 - 0.5f, 8 - 0.5f, 16 - 0.5f);
    GfxSurface* level = nullptr;
    ASSERT_EQ(texture->getSurfaceLevel(0, &level), GFX_OK);
    const uint32_t blue = 0xFF0000FF;
    GfxRect one{0, 0, 1, 1};
    // The upload has to send out the waiting white quad first, or that quad would be drawn with
    // the blue texel.
    ASSERT_EQ(gfxLoadSurfaceFromMemory(level, nullptr, &blue, GFXFMT_A8R8G8B8, 4, &one), GFX_OK);
    level->release();
    quad(10 - 0.5f, 10 - 0.5f, 18 - 0.5f, 16 - 0.5f);
    // Released while its draw is still gathered: the draw goes out first.
    texture->release();
    texture = nullptr;
    px = capture();
    EXPECT_EQ(px[12 * W + 4], 0xFFFFFFFFu);
    EXPECT_EQ(px[12 * W + 14], 0xFF0000FFu);

    // A draw gathered before a reset is dropped with the old back buffer; drawing goes on on the new one.
    device->setTexture(0, nullptr);
    device->setRenderState(GFXRS_TEXTUREFACTOR, 0xFFFFFF00);
    quad(-0.5f, 20 - 0.5f, 8 - 0.5f, 28 - 0.5f);
    GfxPresentParams pp;
    pp.backBufferWidth = W;
    pp.backBufferHeight = H;
    pp.backBufferFormat = GFXFMT_X8R8G8B8;
    pp.windowed = true;
    ASSERT_EQ(device->reset(&pp), GFX_OK);
    // The reset put the states back to their defaults, so what quad() needs from SetUp is set
    // again. Texture factor and blending are left at their defaults.
    device->setRenderState(GFXRS_CULLMODE, GFXCULL_NONE);
    device->setVertexShader(GFXFVF_XYZ | GFXFVF_DIFFUSE | GFXFVF_TEX1);
    Matrix proj = matrixIdentity();
    proj[0][0] = 2.0f / W;
    proj[1][1] = -2.0f / H;
    proj[3][0] = -1.0f;
    proj[3][1] = 1.0f;
    device->setTransform(GFXTS_PROJECTION, &proj);
    // The reset's default stage shows the vertex colour.
    quad(10 - 0.5f, 20 - 0.5f, 18 - 0.5f, 28 - 0.5f, 0xFF00FFFF);
    px = capture();
    // The yellow quad would have covered this pixel. Nothing clears the target after the reset, so
    // the new back buffer must also start out black.
    EXPECT_EQ(px[24 * W + 4], 0xFF000000u);
    EXPECT_EQ(px[24 * W + 14], 0xFF00FFFFu);
}
