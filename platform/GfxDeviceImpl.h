// Inside the graphics layer: the device class and what its parts share (the adapter probe).
// Only the GfxDevice*.cpp files use it.
#pragma once

#include "platform/GfxDevice.h"
#include "platform/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <set>

namespace platform::gfx_detail
{

// What the adapter and its GL driver told us; gathered once per process from a probe context.
struct ProbeInfo {
    bool bValid = false;
    GfxCaps caps;
    GfxAdapterIdentifier identifier;
    uint32_t textureMemory = 0;
};

// Probes the adapter once per process; later calls return the same answer.
const ProbeInfo& probe();

} // namespace platform::gfx_detail

class GfxDeviceImpl final : public GfxDevice
{
public:
    GfxDeviceImpl(platform::Window* window, SDL_GLContext context) : window(window), context(context) {}
    ~GfxDeviceImpl() override;

    bool init(GfxPresentParams* params);
    void activate()
    {
        if (SDL_GL_GetCurrentContext() != context) SDL_GL_MakeCurrent(window->handle(), context);
    }
    void forget(GfxVertexBuffer* r) { buffers.erase(r); }
    void forget(GfxTexture* r) { textures.erase(r); }
    void forget(GfxSurface* r) { surfaces.erase(r); }
    void unbindTexture(GfxTexture* t)
    {
        if (boundTexture == t) boundTexture = nullptr;
    }
    void unbindBuffer(GfxVertexBuffer* b)
    {
        if (streamSource == b) streamSource = nullptr;
    }
    GLuint backBufferFramebuffer() const { return framebuffer; }
    GfxFormat backBufferFormat() const { return params.backBufferFormat; }
    uint32_t backBufferWidth() const { return params.backBufferWidth; }
    uint32_t backBufferHeight() const { return params.backBufferHeight; }

    void release() override { delete this; }
    GfxResult testCooperativeLevel() override;
    GfxResult reset(GfxPresentParams* params) override;
    GfxResult beginScene() override;
    GfxResult endScene() override;
    GfxResult clear(uint32_t count, const GfxRect* rects, uint32_t flags, uint32_t color, float z,
                    uint32_t stencil) override;
    GfxResult present() override;
    GfxResult setViewport(const GfxViewport* viewport) override;
    GfxResult getViewport(GfxViewport* viewport) override;
    GfxResult setRenderState(GfxRenderState state, uint32_t value) override;
    GfxResult getRenderState(GfxRenderState state, uint32_t* value) override;
    GfxResult setTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t value) override;
    GfxResult getTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t* value) override;
    GfxResult setTransform(GfxTransformType type, const Matrix* matrix) override;
    GfxResult getTransform(GfxTransformType type, Matrix* matrix) override;
    GfxResult setTexture(uint32_t stage, GfxTexture* texture) override;
    GfxResult setVertexShader(uint32_t fvf) override;
    GfxResult setStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t stride) override;
    GfxResult drawPrimitive(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    GfxResult createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, GfxPool pool,
                                 GfxVertexBuffer** buffer) override;
    GfxResult createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, GfxFormat format,
                            GfxPool pool, GfxTexture** texture) override;
    GfxResult createImageSurface(uint32_t width, uint32_t height, GfxFormat format, GfxSurface** surface) override;
    GfxResult getBackBuffer(uint32_t index, GfxSurface** surface) override;
    GfxResult validateDevice(uint32_t* passes) override;
    uint32_t getAvailableTextureMem() override;
    void setGammaRamp(uint32_t flags, const GfxGammaRamp* ramp) override;
    void windowToBackBuffer(float* x, float* y) override;
    void simulateDeviceLoss(int lostTests) override
    {
        bSimulatedLoss = true;
        lostTestsLeft = lostTests;
    }
    void simulateResetFailures(int count) override { resetFailuresLeft = count; }
    uint32_t presentCount() const override { return presents; }

private:
    void setDefaultState();
    bool createBackBuffer();
    void applyViewport();
    void presentRect(int width, int height, int* x0, int* y0, int* x1, int* y1) const;
    void applyTextureParameters(GfxTexture* t);
    // Compiles and links the program and looks up its uniforms.
    bool buildProgram();
    // Feeds the program the transforms, stage 0, the alpha test and the bound texture.
    void applyShaderState();
    void applyBlendAndCull();

    platform::Window* window;
    SDL_GLContext context;
    GfxPresentParams params;
    GLuint program = 0, vertexArray = 0, framebuffer = 0, colorBuffer = 0, whiteTexture = 0;
    GLint uMatrix = -1, uPixelShift = -1, uFactor = -1, uColorStage = -1, uAlphaStage = -1, uAlphaFunc = -1,
          uAlphaRef = -1, uTexture = -1;
    uint32_t renderStates[256] = {};
    uint32_t stageStates[32] = {};
    Matrix world{1.0f}, view{1.0f}, projection{1.0f};
    GfxViewport viewport;
    GfxTexture* boundTexture = nullptr;
    GfxVertexBuffer* streamSource = nullptr;
    uint32_t streamStride = 24;
    uint32_t vertexFormat = 0;
    bool bInScene = false;
    bool bSimulatedLoss = false;
    int lostTestsLeft = 0;
    int resetFailuresLeft = 0;
    uint32_t presents = 0;
    // Live resources; those still alive when the device goes are cut loose from it.
    std::set<GfxVertexBuffer*> buffers;
    std::set<GfxTexture*> textures;
    std::set<GfxSurface*> surfaces;

    friend class GfxVertexBuffer;
    friend class GfxTexture;
    friend class GfxSurface;
    friend GfxResult gfxLoadSurfaceFromMemory(GfxSurface*, const GfxRect*, const void*, GfxFormat, uint32_t,
                                              const GfxRect*);
    friend GfxResult gfxLoadSurfaceFromSurface(GfxSurface*, const GfxRect*, GfxSurface*, const GfxRect*);
};
