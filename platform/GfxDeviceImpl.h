// Inside the graphics layer: the device class and what its parts share (the adapter probe).
// Only the GfxDevice*.cpp files and the reference batch of the measurements use it.
#pragma once

#include "platform/GfxDevice.h"
#include "platform/Window.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <set>
#include <unordered_map>
#include <vector>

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

// A GL texture array holding textures of one size, one per layer. Its sampler settings
// (filters, addressing) apply to every layer; wrapping and filtering stay inside a layer, so
// repeating textures share a page as well as clamped ones.
struct TexturePage {
    GLuint id = 0;
    uint32_t width = 0, height = 0, capacity = 0;
    std::vector<GfxTexture*> layers; // null: free
    uint32_t used = 0;
    // The sampler settings last given to the GL texture.
    uint32_t sampler[4] = {~0u, ~0u, ~0u, ~0u};
};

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
    // A layer for a new texture, on a page of its size with room; false when GL refuses.
    bool placeTexture(GfxTexture* t);
    // Gives the texture's layer back; a page left empty goes.
    void removeTexture(GfxTexture* t);
    void forget(GfxSurface* r) { surfaces.erase(r); }
    // A texture about to go: pending draws that sample it are drawn first.
    void unbindTexture(GfxTexture* t);
    // A texture's texels are about to change: pending draws keep the picture they were made with.
    void textureWillChange(GfxTexture* t);
    // GL state changed behind the shadow (a texture bound for an upload, a read-back).
    void forgetTextureBinding()
    {
        for (GLuint& t : shadow.texture)
            t = ~0u;
    }
    void forgetFramebufferBinding() { shadow.framebuffer = ~0u; }
    // Draws everything gathered so far.
    void flush();
    // Whether the gathered batch samples the page.
    bool batchSamples(const platform::gfx_detail::TexturePage* page) const;
    // Binds the texture's array on unit 0 for an upload.
    void bindForUpload(GfxTexture* t);
    // Someone else drew on the context: nothing of the shadow can be trusted.
    void forgetState() { shadow = Shadow(); }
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
    void setDrawingDiscarded(bool on) override;
    void setBatching(bool on) override;
    uint32_t drawCallCount() const override { return drawCalls; }
    void finish() override;

private:
    void setDefaultState();
    bool createBackBuffer();
    void presentRect(int width, int height, int* x0, int* y0, int* x1, int* y1) const;

    // Everything besides its vertices and its texture page that a draw's pixels depend on. Draws
    // with equal states are gathered into one batch; transforms, the texture factor and which
    // page and layer the texture is in travel in the vertices.
    struct DrawState {
        bool bTextured = false; // false: the sampler settings do not matter
        uint32_t magFilter = 0, minFilter = 0, addressU = 0, addressV = 0;
        uint32_t blend = 0, srcBlend = 0, destBlend = 0, cull = 0;
        uint32_t colorOp = 0, colorArg1 = 0, colorArg2 = 0, alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;
        uint32_t alphaFunc = 0, alphaRef = 0; // alphaFunc 0: no alpha test
        uint32_t viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
        bool operator==(const DrawState&) const = default;
    };
    // A vertex of a batch: already in clip space, with its draw's texture factor and layer.
    struct BatchVertex {
        float x, y, z, w;
        uint32_t color;
        float u, v;
        float factor[4];
        // The texture's unit × LAYER_CODE_UNIT + its layer; negative: untextured, the stage
        // samples opaque white.
        float layer;
    };
    // A batch binds up to this many pages at once, one per texture unit.
    static constexpr uint32_t MAX_BATCH_PAGES = 8;
    static constexpr uint32_t LAYER_CODE_UNIT = 1024;
    // One program per stage setting: the stage and the alpha function are constants in it, so
    // a fragment runs only the branch its setting takes.
    struct Program {
        GLuint id = 0;
        GLint uMatrix = -1, uPixelShift = -1, uAlphaRef = -1, uTexture = -1;
        // The values last given to its uniforms (NaN: never).
        float matrix[16];
        float pixelShift[2];
        float alphaRef;
    };
    // What GL was last told, so that unchanged state is not sent again. ~0u: unknown.
    struct Shadow {
        GLuint framebuffer = ~0u;
        GLuint program = ~0u;
        GLuint vertexArray = ~0u;
        GLuint texture[MAX_BATCH_PAGES] = {~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u};
        GLuint activeUnit = ~0u;
        GLint viewport[4] = {-1, -1, -1, -1};
        int blend = -1;
        uint32_t srcBlend = ~0u, destBlend = ~0u;
        uint32_t cull = ~0u;
    };

    DrawState currentDrawState() const;
    // Whether a draw of state `s` may join the gathered batch; an untextured draw takes the
    // batch's sampler settings, and an untextured batch takes the draw's.
    bool joinsBatch(DrawState& s);
    // The unit the page has in the gathered batch, given one if a unit is free; -1 when none is.
    int batchUnitFor(platform::gfx_detail::TexturePage* page);
    // Sets what differs from GL's current state, the pages on units 0 to pageCount - 1; false
    // when the stage's program cannot be had. A null matrix: the vertices are in clip space.
    bool applyDrawState(const DrawState& s, const Matrix* matrix, platform::gfx_detail::TexturePage* const* pages,
                        uint32_t pageCount);
    void applyTextureParameters(const DrawState& s, platform::gfx_detail::TexturePage* const* pages,
                                uint32_t pageCount);
    // The program of the stage setting that samples `pageCount` pages, for vertices to be
    // transformed or already in clip space.
    Program* programFor(const DrawState& s, uint32_t pageCount, bool bClipSpace = false);
    bool buildProgram(const DrawState& s, uint32_t units, bool bClipSpace, Program& p);
    void deletePrograms();
    void drawDirect(GLenum mode, uint32_t startVertex, uint64_t vertices);
    void appendToBatch(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount);

    platform::Window* window;
    SDL_GLContext context;
    GfxPresentParams params;
    GLuint vertexArray = 0, framebuffer = 0, colorBuffer = 0;
    GLuint batchArray = 0, batchBuffer = 0, batchIndexBuffer = 0;
    std::unordered_map<uint64_t, Program> programs;
    // Texture arrays by size, filled in order; a page is full at its capacity.
    std::vector<platform::gfx_detail::TexturePage*> pages;
    Shadow shadow;
    bool bBatching = true;
    // The gathered vertices: grown by doubling and never shrunk, so gathering allocates only
    // until the busiest frame has been seen.
    std::vector<BatchVertex> batch;
    size_t batchCount = 0;
    // The batch's triangles as indices into its vertices, from 0: a quad's four vertices are
    // transformed, written, fetched and shaded once, not six times.
    std::vector<uint32_t> batchIndices;
    size_t batchIndexCount = 0;
    DrawState batchState;
    // The pages the gathered batch samples, by unit.
    platform::gfx_detail::TexturePage* batchPages[MAX_BATCH_PAGES] = {};
    uint32_t batchPageCount = 0;
    // How many units a batch may use: MAX_BATCH_PAGES or fewer if GL offers fewer.
    uint32_t batchUnits = 1;
    // The draw state as last worked out; worked out again only after a state change.
    DrawState cachedState;
    bool bStateDirty = true;
    // Nothing changed since the last gathered draw, whose state joined the batch; with it, the
    // class of texture factor (white, opaque) that draw had.
    bool bJoinsBatch = false;
    uint32_t joinedFactorClass = 0;
    void markStateDirty()
    {
        bStateDirty = true;
        bJoinsBatch = false;
    }
    // The texture factor last unpacked.
    uint32_t factorPacked = 0xFFFFFFFFu;
    float factorUnpacked[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The batch buffer is a ring: batches are written one after another and it is orphaned
    // when full, so a write never waits for a draw still reading the buffer.
    size_t ringCapacity = 0, ringOffset = 0;
    size_t indexRingCapacity = 0, indexRingOffset = 0;
    // Writes `bytes` into the next range of a ring bound to `target` and returns the range's
    // offset, orphaning (and first growing) the ring when the range does not fit.
    size_t streamToRing(GLenum target, size_t* capacity, size_t* offset, const void* data, size_t bytes);
    uint32_t drawCalls = 0;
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
    bool bDrawingDiscarded = false;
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
