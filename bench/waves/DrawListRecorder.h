// A graphics device that passes every call on to the real one and keeps the frame's draw list:
// for each draw its primitive, texture and the render state that decides whether the device can
// gather it with the draw before (blend, stage, alpha test, culling, sampler, viewport). From the
// list it tells what a frame needs at least: its blend states, render targets and textures that
// repeat (a wrapped or mirrored texture whose coordinates leave 0..1), and why consecutive draws
// cannot share one GL draw under the device's rule (same state, at most eight texture pages).
#pragma once

#include "platform/GfxDevice.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

// Keeps its own copy of the device state as the setters pass through, and drawPrimitive freezes
// that copy into a Draw before the real device draws. The constructor fills the copy from the real
// device, so states set earlier are known; the texture and the vertex buffer are known only once
// they are set through this object. A clear adds a bare entry that ends a run of gathered draws.
// summarize() then walks the finished list without touching the device, so it can run at any time
// between calls. Getters ask the real device, not the copy.
class DrawListRecorder final : public GfxDevice
{
public:
    // What one draw asks of the device.
    struct Draw {
        // False for clears, points and lines. The texture and state fields below are filled only
        // when this is true.
        bool bTriangles = false;
        bool bClear = false;
        GfxPrimitiveType type = GFXPT_TRIANGLELIST;
        uint32_t primitives = 0;
        // Serves as an identity when textures are counted. The size is copied beside it, so
        // summarize() never has to follow the pointer.
        GfxTexture* texture = nullptr;
        uint32_t textureWidth = 0, textureHeight = 0;
        // blend is 0 or 1. The factors are stored even with blending off, and comparisons then
        // ignore them.
        uint32_t blend = 0, srcBlend = 0, destBlend = 0;
        // Colour operation and its two arguments, then alpha operation and its two arguments, so 0
        // and 3 are the operations, 2 and 5 the second arguments.
        std::array<uint32_t, 6> stage{};
        // alphaFunc 0 means no alpha test, and alphaRef is then 0 as well.
        uint32_t alphaFunc = 0, alphaRef = 0, cull = 0;
        // Magnification filter, minification filter, then the address modes for U and V.
        std::array<uint32_t, 4> sampler{};
        GfxViewport viewport{};
        bool bRepeats = false;
    };

    // Why a draw could not join the one before it.
    enum Break {
        BREAK_BLEND,
        BREAK_STAGE,
        BREAK_ALPHA_TEST,
        BREAK_CULL,
        BREAK_SAMPLER,
        BREAK_VIEWPORT,
        // Found by summarize() from the whole run of draws, not by comparing two neighbours.
        BREAK_PAGES,
        // Counted when a point or line draw follows a triangle draw; a clear ends the run without
        // being counted.
        BREAK_CLEAR_OR_OTHER,
        // Not a cause: the number of causes, which sizes Summary::breaks. New causes go before it.
        BREAK_KINDS
    };

    struct Summary {
        int32_t triangleDraws = 0;
        // Draws of points and lines: GL draws of their own.
        int32_t pointAndLineDraws = 0;
        // Distinct blend settings; all draws with blending off count as one.
        int32_t blendStates = 0;
        int32_t renderTargets = 0;
        int32_t repeatingTextures = 0;
        // Distinct width and height pairs over the whole list, where the page limit looks at one
        // run only.
        int32_t textureSizes = 0;
        // GL draws the device's rule needs for this list, and the breaks between them by cause.
        int32_t gatheredDraws = 0;
        std::array<int32_t, BREAK_KINDS> breaks{};
    };

    // The device is used here at once and by every later call, so it must be valid and outlive the
    // recorder.
    explicit DrawListRecorder(GfxDevice* device) : real(device)
    {
        for (GfxRenderState s : {GFXRS_SRCBLEND, GFXRS_DESTBLEND, GFXRS_CULLMODE, GFXRS_ALPHAREF, GFXRS_ALPHAFUNC,
                                 GFXRS_ALPHABLENDENABLE, GFXRS_ALPHATESTENABLE, GFXRS_TEXTUREFACTOR})
            real->getRenderState(s, &renderStates[s]);
        for (GfxTextureStageState s :
             {GFXTSS_COLOROP, GFXTSS_COLORARG1, GFXTSS_COLORARG2, GFXTSS_ALPHAOP, GFXTSS_ALPHAARG1, GFXTSS_ALPHAARG2,
              GFXTSS_ADDRESSU, GFXTSS_ADDRESSV, GFXTSS_MAGFILTER, GFXTSS_MINFILTER})
            real->getTextureStageState(0, s, &stageStates[s]);
        real->getViewport(&viewport);
    }

    // Nothing in this class empties the list, so the owner clears it to start a new frame. The
    // state copy is kept apart from it and survives that.
    std::vector<Draw> draws;

    // Replays the gathering rule over the list: a triangle draw joins the open run unless a state
    // differs or its texture size would be the ninth. Triangles, a line, then triangles again give
    // three gathered draws and one break, since the draw after the line starts afresh with nothing
    // to break from.
    Summary summarize() const
    {
        Summary s;
        std::set<std::tuple<uint32_t, uint32_t, uint32_t>> blends;
        std::set<GfxTexture*> repeating;
        std::set<std::pair<uint32_t, uint32_t>> sizes;
        // The previous draw of the open run, or null when the next triangle draw must start one.
        const Draw* last = nullptr;
        // Texture sizes in the open run; textures of equal size share one entry.
        std::set<std::pair<uint32_t, uint32_t>> pages;
        for (const Draw& d : draws) {
            if (!d.bTriangles) {
                if (!d.bClear && last) ++s.breaks[BREAK_CLEAR_OR_OTHER];
                if (!d.bClear) {
                    ++s.gatheredDraws;
                    ++s.pointAndLineDraws;
                }
                last = nullptr;
                pages.clear();
                continue;
            }
            ++s.triangleDraws;
            // With blending off the factors have no effect, so they are zeroed to make such draws
            // one entry.
            blends.insert({d.blend, d.blend ? d.srcBlend : 0, d.blend ? d.destBlend : 0});
            if (d.bRepeats && d.texture) repeating.insert(d.texture);
            if (d.texture) sizes.insert({d.textureWidth, d.textureHeight});
            // -1 means no cause, either because the states agree or because there is no draw to
            // compare with.
            int cause = last ? breakBetween(*last, d) : -1;
            // The size goes in before the count is checked: with eight sizes in the run a ninth
            // makes 9 and breaks it, while a size already there changes nothing. Untextured draws
            // take no page.
            if (cause < 0 && d.texture) {
                pages.insert({d.textureWidth, d.textureHeight});
                if (pages.size() > 8) cause = BREAK_PAGES;
            }
            // Starts a new run. Its pages hold this draw's size alone, which also covers a state
            // break, where the size was not inserted above.
            if (!last || cause >= 0) {
                ++s.gatheredDraws;
                if (last) ++s.breaks[size_t(cause)];
                pages.clear();
                if (d.texture) pages.insert({d.textureWidth, d.textureHeight});
            }
            last = &d;
        }
        s.blendStates = static_cast<int32_t>(blends.size());
        // The device draws into its back buffer only.
        s.renderTargets = s.triangleDraws > 0 ? 1 : 0;
        s.repeatingTextures = static_cast<int32_t>(repeating.size());
        s.textureSizes = static_cast<int32_t>(sizes.size());
        return s;
    }

    // GfxDevice, passed on.
    void release() override { real->release(); }
    GfxResult testCooperativeLevel() override { return real->testCooperativeLevel(); }
    GfxResult reset(GfxPresentParams* params) override { return real->reset(params); }
    GfxResult beginScene() override { return real->beginScene(); }
    GfxResult endScene() override { return real->endScene(); }
    GfxResult clear(uint32_t count, const GfxRect* rects, uint32_t flags, uint32_t color, float z,
                    uint32_t stencil) override
    {
        Draw d;
        d.bClear = true;
        draws.push_back(d);
        return real->clear(count, rects, flags, color, z, stencil);
    }
    GfxResult present() override { return real->present(); }
    GfxResult setViewport(const GfxViewport* v) override
    {
        // The copy is taken only from a real viewport; the pointer itself goes on unchanged.
        if (v) viewport = *v;
        return real->setViewport(v);
    }
    GfxResult getViewport(GfxViewport* v) override { return real->getViewport(v); }
    GfxResult setRenderState(GfxRenderState state, uint32_t value) override
    {
        // A state beyond the copy's range is still passed on, just not recorded.
        if (state < renderStates.size()) renderStates[state] = value;
        return real->setRenderState(state, value);
    }
    GfxResult getRenderState(GfxRenderState state, uint32_t* value) override
    {
        return real->getRenderState(state, value);
    }
    GfxResult setTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t value) override
    {
        // Only stage 0 is recorded, so changes to other stages never cause a break.
        if (stage == 0 && state < stageStates.size()) stageStates[state] = value;
        return real->setTextureStageState(stage, state, value);
    }
    GfxResult getTextureStageState(uint32_t stage, GfxTextureStageState state, uint32_t* value) override
    {
        return real->getTextureStageState(stage, state, value);
    }
    GfxResult setTransform(GfxTransformType type, const Matrix* matrix) override
    {
        return real->setTransform(type, matrix);
    }
    GfxResult getTransform(GfxTransformType type, Matrix* matrix) override { return real->getTransform(type, matrix); }
    GfxResult setTexture(uint32_t stage, GfxTexture* t) override
    {
        if (stage == 0) texture = t;
        return real->setTexture(stage, t);
    }
    GfxResult setVertexShader(uint32_t fvf) override { return real->setVertexShader(fvf); }
    GfxResult setStreamSource(uint32_t stream, GfxVertexBuffer* buffer, uint32_t stride) override
    {
        if (stream == 0) source = buffer;
        return real->setStreamSource(stream, buffer, stride);
    }
    GfxResult drawPrimitive(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override
    {
        // Recording comes first, so the vertices are read before the real device gets the draw.
        record(type, startVertex, primitiveCount);
        return real->drawPrimitive(type, startVertex, primitiveCount);
    }
    GfxResult createVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, GfxPool pool,
                                 GfxVertexBuffer** buffer) override
    {
        return real->createVertexBuffer(length, usage, fvf, pool, buffer);
    }
    GfxResult createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, GfxFormat format,
                            GfxPool pool, GfxTexture** t) override
    {
        return real->createTexture(width, height, levels, usage, format, pool, t);
    }
    GfxResult createImageSurface(uint32_t width, uint32_t height, GfxFormat format, GfxSurface** surface) override
    {
        return real->createImageSurface(width, height, format, surface);
    }
    GfxResult getBackBuffer(uint32_t index, GfxSurface** surface) override
    {
        return real->getBackBuffer(index, surface);
    }
    GfxResult validateDevice(uint32_t* passes) override { return real->validateDevice(passes); }
    uint32_t getAvailableTextureMem() override { return real->getAvailableTextureMem(); }
    void setGammaRamp(uint32_t flags, const GfxGammaRamp* ramp) override { real->setGammaRamp(flags, ramp); }
    void windowToBackBuffer(float* x, float* y) override { real->windowToBackBuffer(x, y); }
    void simulateDeviceLoss(int lostTests) override { real->simulateDeviceLoss(lostTests); }
    void simulateResetFailures(int count) override { real->simulateResetFailures(count); }
    uint32_t presentCount() const override { return real->presentCount(); }
    void setBatching(bool on) override { real->setBatching(on); }
    uint32_t drawCallCount() const override { return real->drawCallCount(); }
    void setDrawingDiscarded(bool on) override { real->setDrawingDiscarded(on); }
    void finish() override { real->finish(); }

private:
    // The first cause, in the order of the device's state, for which `d` cannot join `before`.
    static int breakBetween(const Draw& before, const Draw& d)
    {
        // Differing factors separate two draws only when both blend.
        if (before.blend != d.blend || (d.blend && (before.srcBlend != d.srcBlend || before.destBlend != d.destBlend)))
            return BREAK_BLEND;
        if (before.stage != d.stage) return BREAK_STAGE;
        if (before.alphaFunc != d.alphaFunc || before.alphaRef != d.alphaRef) return BREAK_ALPHA_TEST;
        if (before.cull != d.cull) return BREAK_CULL;
        // Filters and address modes matter only where a texture is read, so an untextured draw on
        // either side skips this test.
        if (before.texture && d.texture && before.sampler != d.sampler) return BREAK_SAMPLER;
        if (std::memcmp(&before.viewport, &d.viewport, sizeof(GfxViewport)) != 0) return BREAK_VIEWPORT;
        return -1;
    }

    // Turns the state copy into a Draw, reducing settings with the same effect to the same values
    // so that breakBetween can compare them plainly.
    void record(GfxPrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
    {
        Draw d;
        d.type = type;
        d.primitives = primitiveCount;
        d.bTriangles = type == GFXPT_TRIANGLELIST || type == GFXPT_TRIANGLESTRIP || type == GFXPT_TRIANGLEFAN;
        // Points and lines are only counted, so they need no state.
        if (!d.bTriangles) {
            draws.push_back(d);
            return;
        }
        d.texture = texture;
        if (texture) {
            GfxSurfaceDesc desc{};
            texture->getLevelDesc(0, &desc);
            d.textureWidth = desc.width;
            d.textureHeight = desc.height;
        }
        d.blend = renderStates[GFXRS_ALPHABLENDENABLE] ? 1 : 0;
        d.srcBlend = renderStates[GFXRS_SRCBLEND];
        d.destBlend = renderStates[GFXRS_DESTBLEND];
        d.stage = {stageStates[GFXTSS_COLOROP], stageStates[GFXTSS_COLORARG1], stageStates[GFXTSS_COLORARG2],
                   stageStates[GFXTSS_ALPHAOP], stageStates[GFXTSS_ALPHAARG1], stageStates[GFXTSS_ALPHAARG2]};
        // As the device does: selecting the factor's argument equals modulating by a white or
        // opaque factor.
        const uint32_t factor = renderStates[GFXRS_TEXTUREFACTOR];
        // The low four bits pick the argument's source. Colour and alpha are tested apart: a
        // factor of 0x80FFFFFF turns the colour operation into a modulate but leaves the alpha
        // operation, as its top byte is not 0xFF.
        if (d.stage[0] == GFXTOP_SELECTARG1 && (d.stage[2] & 0xF) == GFXTA_TFACTOR &&
            (factor & 0x00FFFFFFu) == 0x00FFFFFFu)
            d.stage[0] = GFXTOP_MODULATE;
        if (d.stage[3] == GFXTOP_SELECTARG1 && (d.stage[5] & 0xF) == GFXTA_TFACTOR && factor >> 24 == 0xFF)
            d.stage[3] = GFXTOP_MODULATE;
        // With the test off, leftover function and reference values must not separate draws, so
        // both become 0.
        d.alphaFunc = renderStates[GFXRS_ALPHATESTENABLE] ? renderStates[GFXRS_ALPHAFUNC] : 0;
        // Only the low byte counts: 0x180 and 0x80 compare equal.
        d.alphaRef = d.alphaFunc ? renderStates[GFXRS_ALPHAREF] & 0xFF : 0;
        const uint32_t cull = renderStates[GFXRS_CULLMODE];
        // Any value but the two culling directions counts as no culling.
        d.cull = cull == GFXCULL_CW || cull == GFXCULL_CCW ? cull : GFXCULL_NONE;
        d.sampler = {stageStates[GFXTSS_MAGFILTER], stageStates[GFXTSS_MINFILTER], stageStates[GFXTSS_ADDRESSU],
                     stageStates[GFXTSS_ADDRESSV]};
        d.viewport = viewport;
        // A texture repeats when it wraps or mirrors and the draw's coordinates leave 0..1.
        const uint32_t vertices = type == GFXPT_TRIANGLELIST ? primitiveCount * 3 : primitiveCount + 2;
        void* data = nullptr;
        // Vertices are taken as 24 bytes each. Two list triangles from vertex 4 lock 144 bytes at
        // offset 96; a strip of two needs four vertices, so 96 bytes. Without a texture or buffer,
        // or when the lock fails, bRepeats stays false.
        if (texture && source && source->lock(startVertex * 24, vertices * 24, &data, GFXLOCK_READONLY) == GFX_OK) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            for (uint32_t i = 0; i < vertices; ++i) {
                float uv[2];
                // The coordinates are the last 8 bytes of the vertex; copying them avoids reading
                // floats through a byte pointer.
                std::memcpy(uv, bytes + size_t(i) * 24 + 16, sizeof(uv));
                // The small margin absorbs rounding: 1.00005 still counts as inside, 1.001 does
                // not.
                const bool bOutsideU = uv[0] < -1e-4f || uv[0] > 1.0001f;
                const bool bOutsideV = uv[1] < -1e-4f || uv[1] > 1.0001f;
                // Each axis is judged by its own address mode, so leaving the range in U does not
                // count if only V wraps.
                if ((bOutsideU && stageStates[GFXTSS_ADDRESSU] != GFXTADDRESS_CLAMP) ||
                    (bOutsideV && stageStates[GFXTSS_ADDRESSV] != GFXTADDRESS_CLAMP))
                    d.bRepeats = true;
            }
            // Reached only after a successful lock, keeping the two calls paired.
            source->unlock();
        }
        draws.push_back(d);
    }

    GfxDevice* real;
    // Indexed directly by the state's enum value, as is stageStates.
    std::array<uint32_t, 256> renderStates{};
    std::array<uint32_t, 32> stageStates{};
    GfxViewport viewport{};
    // The texture of stage 0, and below it the vertex buffer of stream 0; both are null until set.
    GfxTexture* texture = nullptr;
    GfxVertexBuffer* source = nullptr;
};
