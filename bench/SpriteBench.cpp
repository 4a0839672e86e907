// N tinted, blended sprites on the 800 × 480 virtual screen, drawn the engine's way (renderables
// with quad skins in a context, through the graphics device) and the plain way (one GL batch
// per texture, GfxReferenceBatch) on the same context in the same run. Counters per frame:
// wall and main-thread CPU milliseconds of each, their ratios and the GL draws of each; and
// whether the two pictures are identical. "batched:0" draws each sprite on its own. Run with KZ5_HEADLESS=1 (and
// LP_NUM_THREADS=2 to match the reference figures).
#include "GraphicsStage.h"

#include "engine/media/animation/Camera.h"
#include "engine/media/graphics/CapturedImage.h"
#include "engine/media/graphics/Context.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/media/images/Quad.h"
#include "engine/media/images/Texture.h"
#include "platform/GfxReferenceBatch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <time.h>
#include <vector>

namespace
{

constexpr int TEXTURES = 4;
constexpr int TEXTURE_SIZE = 32;

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The shared stage with four sheets of soft round shots and a quad for each.
struct Stage {
    GraphicsStage& base = GraphicsStage::get();
    ZeqGraphics* graphics = base.graphics;
    std::vector<std::unique_ptr<Texture>> textures;
    std::vector<std::unique_ptr<Quad>> quads;

    Stage()
    {
        for (int k = 0; k < TEXTURES; ++k) {
            // A soft round shot: alpha falls off from the centre, each sheet its own hue.
            std::vector<uint32_t> texels(TEXTURE_SIZE * TEXTURE_SIZE);
            for (int y = 0; y < TEXTURE_SIZE; ++y)
                for (int x = 0; x < TEXTURE_SIZE; ++x) {
                    float dx = (x - 15.5f) / 16.0f, dy = (y - 15.5f) / 16.0f;
                    float a = 1.0f - (dx * dx + dy * dy);
                    uint32_t alpha = a <= 0.0f ? 0u : uint32_t(a * 255.0f);
                    texels[size_t(y) * TEXTURE_SIZE + x] = (alpha << 24) | (0x40u << (8 * (k % 3))) | 0x303030u;
                }
            auto t = std::make_unique<Texture>();
            gfxCreateTexture(graphics->dxDevice, TEXTURE_SIZE, TEXTURE_SIZE, 1, 0, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED,
                             &t->dxTexture);
            GfxSurface* level = nullptr;
            t->dxTexture->getSurfaceLevel(0, &level);
            GfxRect r{0, 0, TEXTURE_SIZE, TEXTURE_SIZE};
            gfxLoadSurfaceFromMemory(level, nullptr, texels.data(), GFXFMT_A8R8G8B8, TEXTURE_SIZE * 4, &r);
            level->release();
            t->realWidth = t->realHeight = TEXTURE_SIZE;
            t->halfWidth = t->halfHeight = TEXTURE_SIZE / 2;
            auto q = std::make_unique<Quad>();
            q->texture = t.get();
            q->setSize(TEXTURE_SIZE / 2, TEXTURE_SIZE / 2);
            textures.push_back(std::move(t));
            quads.push_back(std::move(q));
        }
    }

    static Stage& get()
    {
        static Stage stage;
        return stage;
    }
};

// N sprites in runs of one sheet (as a wave's shots are), spread, turned and tinted.
struct Scene {
    Context context;
    std::vector<Renderable*> sprites;

    explicit Scene(int n)
    {
        Stage& stage = Stage::get();
        context.clearColour = 0xFF000000u;
        uint32_t seed = 12345u;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return seed >> 8;
        };
        for (int i = 0; i < n; ++i) {
            auto* r = new Renderable();
            r->pSkin = stage.quads[size_t(i) * TEXTURES / size_t(n)].get();
            r->position = V3(float(next() % 780) - 390.0f, float(next() % 460) - 230.0f, 0.0f);
            r->rotation = V3(0.0f, 0.0f, float(next() % 628) / 100.0f);
            r->color = 0xC0000000u | (next() & 0x00FFFFFFu) | 0x00404040u;
            r->updateXform();
            context.addChild(r);
            sprites.push_back(r);
        }
    }

    void drawEngine()
    {
        ZeqGraphics* g = Stage::get().graphics;
        g->dxDevice->beginScene();
        g->beginFrame();
        context.renderEntry();
        g->dxDevice->endScene();
        g->dxDevice->finish();
    }

    void drawReference(GfxReferenceBatch& reference)
    {
        ZeqGraphics* g = Stage::get().graphics;
        g->beginFrame();
        g->clear(context.clearColour);
        context.camera->render();
        Matrix view, projection;
        g->dxDevice->getTransform(GFXTS_VIEW, &view);
        g->dxDevice->getTransform(GFXTS_PROJECTION, &projection);
        // A hand-written renderer keeps its sprites by texture; the runs are already in order.
        std::vector<GfxReferenceBatch::Group> groups(TEXTURES);
        Stage& stage = Stage::get();
        for (int k = 0; k < TEXTURES; ++k)
            groups[size_t(k)].texture = stage.textures[size_t(k)]->dxTexture;
        for (Renderable* r : sprites) {
            auto* quad = static_cast<Quad*>(r->pSkin);
            size_t k = 0;
            while (stage.quads[k].get() != quad)
                ++k;
            GfxReferenceBatch::Sprite s;
            s.world = r->xform;
            s.halfWidth = quad->width / 2;
            s.halfHeight = quad->height / 2;
            s.u0 = quad->uv.uLeft;
            s.v0 = quad->uv.vTop;
            s.u1 = quad->uv.uRight;
            s.v1 = quad->uv.vBottom;
            s.tint = r->color;
            groups[k].sprites.push_back(s);
        }
        reference.draw(groups, view, projection);
        g->dxDevice->finish();
    }

    std::vector<uint32_t> capture()
    {
        std::unique_ptr<CapturedImage> image(Stage::get().graphics->captureBackBuffer());
        return image->pixels;
    }
};

void BM_SpritesEngineAgainstRawBatch(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Stage& stage = Stage::get();
    GfxDevice* device = stage.graphics->dxDevice;
    // The second argument 0 draws every sprite on its own, as the device did before it gathered draws.
    device->setBatching(state.range(1) != 0);
    Scene scene(n);
    GfxReferenceBatch reference(device);
    if (!reference.valid()) {
        state.SkipWithError("the reference shader could not be built");
        return;
    }
    scene.drawEngine();
    auto enginePicture = scene.capture();
    scene.drawReference(reference);
    auto referencePicture = scene.capture();
    double engineWall = 0, engineCpu = 0, rawWall = 0, rawCpu = 0;
    uint32_t engineDraws = 0, rawDraws = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        uint32_t d0 = device->drawCallCount();
        double w0 = wallSeconds(), c0 = threadSeconds();
        scene.drawEngine();
        double w1 = wallSeconds(), c1 = threadSeconds();
        uint32_t d1 = device->drawCallCount();
        uint32_t r0 = reference.drawCalls;
        scene.drawReference(reference);
        double w2 = wallSeconds(), c2 = threadSeconds();
        engineWall += w1 - w0;
        engineCpu += c1 - c0;
        rawWall += w2 - w1;
        rawCpu += c2 - c1;
        // The reference clears through the device: that one draw-free clear is not counted.
        engineDraws += d1 - d0;
        rawDraws += reference.drawCalls - r0 + (device->drawCallCount() - d1);
        ++frames;
    }
    const double f = double(frames);
    state.counters["engine_ms"] = engineWall * 1000.0 / f;
    state.counters["raw_ms"] = rawWall * 1000.0 / f;
    state.counters["ratio"] = engineWall / rawWall;
    state.counters["engine_cpu_ms"] = engineCpu * 1000.0 / f;
    state.counters["raw_cpu_ms"] = rawCpu * 1000.0 / f;
    state.counters["cpu_ratio"] = engineCpu / rawCpu;
    state.counters["engine_draws"] = double(engineDraws) / f;
    state.counters["raw_draws"] = double(rawDraws) / f;
    state.counters["identical"] = enginePicture == referencePicture ? 1 : 0;
    device->setBatching(true);
}
BENCHMARK(BM_SpritesEngineAgainstRawBatch)
    ->ArgNames({"sprites", "batched"})
    ->ArgsProduct({{500, 2000, 5000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

} // namespace
