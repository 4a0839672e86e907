// Tinted, blended sprites on the 800 × 480 virtual screen, drawn the engine's way (renderables
// with quad skins in a context, through the graphics device) and the plain way (GfxReferenceBatch:
// its own texture array of the same sheets for each sheet size, written straight against GL, one
// upload and one draw per run of one array) on the same context in the same run. Scenes: N sprites in runs of one sheet
// ("order:0"), N sprites whose sheet changes with every sprite ("order:1"), and a composed busy moment of a wave
// (creature formations with their eggs, shots and sparks in object-tree order; the draw list of a
// real moment of play is measured by bench/waves/BusyWaveBench.cpp). Counters per frame: wall and
// main-thread CPU milliseconds of each, their ratios, the engine's CPU spent walking the tree and
// gathering (the rest of its CPU is GL's), the GL draws of each, and whether the two pictures are
// identical. The *_indexed counters hold the engine against the plain renderer drawing indexed
// quads (four vertices a sprite and a quad index list made once), as the engine's batches go to GL.
// "batched:0" draws each sprite on its own. Run with KZ5_HEADLESS=1 (and
// LP_NUM_THREADS=2 to match the figures in docs/ARCHITECTURE.md).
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
#include <cmath>
#include <memory>
#include <time.h>
#include <vector>

namespace
{

// Sheets 0 to 3 and 7 are 32 × 32; the busy wave's egg, shots and spark have sizes of their own.
constexpr int SHEETS = 8;
constexpr int SHEET_SIZE = 32;
constexpr uint32_t SHEET_WIDTH[SHEETS] = {32, 32, 32, 16, 8, 8, 64, 32};
constexpr uint32_t SHEET_HEIGHT[SHEETS] = {32, 32, 32, 16, 16, 16, 64, 32};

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

// The shared stage with sheets of soft round shapes, each its own hue and falloff, and a quad for each.
struct Stage {
    GraphicsStage& base = GraphicsStage::get();
    ZeqGraphics* graphics = base.graphics;
    std::vector<GfxReferenceBatch::Sheet> sheets;
    std::vector<std::unique_ptr<Texture>> textures;
    std::vector<std::unique_ptr<Quad>> quads;

    Stage()
    {
        for (int k = 0; k < SHEETS; ++k) {
            const uint32_t w = SHEET_WIDTH[k], h = SHEET_HEIGHT[k];
            std::vector<uint32_t> sheet(size_t(w) * h);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    float dx = (float(x) + 0.5f - float(w) / 2) / (float(w) / 2);
                    float dy = (float(y) + 0.5f - float(h) / 2) / (float(h) / 2);
                    float a = 1.0f - (dx * dx + dy * dy) * (1.0f + 0.1f * float(k / 3));
                    uint32_t alpha = a <= 0.0f ? 0u : uint32_t(a * 255.0f);
                    sheet[size_t(y) * w + x] = (alpha << 24) | (0x40u << (8 * (k % 3))) | 0x303030u;
                }
            auto t = std::make_unique<Texture>();
            gfxCreateTexture(graphics->dxDevice, w, h, 1, 0, GFXFMT_A8R8G8B8, GFXPOOL_MANAGED, &t->dxTexture);
            GfxSurface* level = nullptr;
            t->dxTexture->getSurfaceLevel(0, &level);
            GfxRect r{0, 0, int32_t(w), int32_t(h)};
            gfxLoadSurfaceFromMemory(level, nullptr, sheet.data(), GFXFMT_A8R8G8B8, w * 4, &r);
            level->release();
            t->realWidth = int(w);
            t->realHeight = int(h);
            t->halfWidth = int(w / 2);
            t->halfHeight = int(h / 2);
            auto q = std::make_unique<Quad>();
            q->texture = t.get();
            // Every sheet shows as a 16 × 16 rectangle before scaling, as the figures have always had it.
            q->setSize(SHEET_SIZE / 2, SHEET_SIZE / 2);
            sheets.push_back({w, h, std::move(sheet)});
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

// One placed sprite of the scene.
struct Placement {
    int sheet;
    V3 position, rotation, scale;
    uint32_t color;
};

// The same sprites as engine renderables in a context and as the plain renderer's list, which
// it keeps from frame to frame as a hand-written game would.
struct Scene {
    Context context;
    std::vector<GfxReferenceBatch::Sprite> plain;
    std::unique_ptr<GfxReferenceBatch> reference;
    Matrix view{1.0f}, projection{1.0f};
    // Main-thread CPU seconds of the engine's walks of the tree, which gather the draws.
    double gatherCpu = 0;

    explicit Scene(const std::vector<Placement>& placements)
    {
        Stage& stage = Stage::get();
        context.clearColour = 0xFF000000u;
        for (const Placement& p : placements) {
            auto* r = new Renderable();
            Quad* quad = stage.quads[size_t(p.sheet)].get();
            r->pSkin = quad;
            r->position = p.position;
            r->rotation = p.rotation;
            r->scale = p.scale;
            r->color = p.color;
            r->updateXform();
            context.addChild(r);
            GfxReferenceBatch::Sprite s;
            s.world = r->xform;
            s.halfWidth = quad->width / 2;
            s.halfHeight = quad->height / 2;
            s.u0 = quad->uv.uLeft;
            s.v0 = quad->uv.vTop;
            s.u1 = quad->uv.uRight;
            s.v1 = quad->uv.vBottom;
            s.tint = p.color;
            s.layer = uint32_t(p.sheet);
            plain.push_back(s);
        }
        reference = std::make_unique<GfxReferenceBatch>(stage.graphics->dxDevice, stage.sheets);
        // The camera the context renders with, taken once: the plain renderer keeps its own.
        stage.graphics->beginFrame();
        context.camera->render();
        stage.graphics->dxDevice->getTransform(GFXTS_VIEW, &view);
        stage.graphics->dxDevice->getTransform(GFXTS_PROJECTION, &projection);
    }

    void drawEngine()
    {
        ZeqGraphics* g = Stage::get().graphics;
        g->dxDevice->beginScene();
        g->beginFrame();
        const double c0 = threadSeconds();
        context.renderEntry();
        gatherCpu += threadSeconds() - c0;
        g->dxDevice->endScene();
        g->dxDevice->finish();
    }

    void drawReference(bool bIndexed = false)
    {
        reference->bIndexed = bIndexed;
        reference->clear(context.clearColour);
        reference->draw(plain.data(), plain.size(), view, projection);
        Stage::get().graphics->dxDevice->finish();
    }

    std::vector<uint32_t> capture()
    {
        std::unique_ptr<CapturedImage> image(Stage::get().graphics->captureBackBuffer());
        return image->pixels;
    }
};

uint32_t nextRandom(uint32_t& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
}

// N sprites spread, turned and tinted; in runs of one sheet (as a wave's shots are) or with the
// sheet changing every sprite.
std::vector<Placement> spread(int n, bool bInterleaved)
{
    std::vector<Placement> out;
    uint32_t seed = 12345u;
    for (int i = 0; i < n; ++i) {
        Placement p;
        // Four sheets of one size: the plain renderer's one array holds them all.
        constexpr int SAME_SIZE[4] = {0, 1, 2, 7};
        p.sheet = SAME_SIZE[bInterleaved ? i % 4 : int(size_t(i) * 4 / size_t(n))];
        p.position = V3(float(nextRandom(seed) % 780) - 390.0f, float(nextRandom(seed) % 460) - 230.0f, 0.0f);
        p.rotation = V3(0.0f, 0.0f, float(nextRandom(seed) % 628) / 100.0f);
        p.scale = V3(1.0f, 1.0f, 1.0f);
        p.color = 0xC0000000u | (nextRandom(seed) & 0x00FFFFFFu) | 0x00404040u;
        out.push_back(p);
    }
    return out;
}

// A busy moment of a wave: four formations of 64 creatures (three kinds, rows arcing down the
// screen), each creature followed in the object tree by its egg, two shots and, for one in
// three, the spark of a hit; 1,045 sprites of seven sheets of four sizes (creatures 32 × 32, the
// egg 16 × 16, shots 8 × 16, the spark 64 × 64), so the plain renderer draws once per change of size.
std::vector<Placement> busyWave()
{
    std::vector<Placement> out;
    uint32_t seed = 777u;
    for (int formation = 0; formation < 4; ++formation)
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 16; ++column) {
                const int creature = formation * 64 + row * 16 + column;
                const float x = -375.0f + 50.0f * float(column) + 12.0f * float(formation);
                const float y =
                    210.0f - 28.0f * float(row) - 110.0f * float(formation) - 10.0f * std::sin(0.4f * float(column));
                out.push_back({(formation + row) % 3, V3(x, y, 0.0f), V3(0.0f, 0.0f, 0.1f * float(column % 5)),
                               V3(1.5f, 1.5f, 1.0f), 0xFFFFFFFFu});
                out.push_back(
                    {3, V3(x + 6.0f, y - 14.0f, 0.0f), V3(0.0f, 0.0f, 0.0f), V3(0.6f, 0.8f, 1.0f), 0xFFE0E0C0u});
                for (int shot = 0; shot < 2; ++shot)
                    out.push_back(
                        {4 + shot,
                         V3(x + float(nextRandom(seed) % 40) - 20.0f, y - 30.0f - float(nextRandom(seed) % 200), 0.0f),
                         V3(0.0f, 0.0f, 0.0f), V3(0.35f, 0.7f, 1.0f), 0xFFFFFFFFu});
                if (creature % 3 == 0)
                    out.push_back(
                        {6, V3(x, y, 0.0f), V3(0.0f, 0.0f, float(creature % 7)), V3(1.2f, 1.2f, 1.0f), 0x90FFD080u});
            }
    return out;
}

void measure(benchmark::State& state, Scene& scene)
{
    GfxDevice* device = Stage::get().graphics->dxDevice;
    if (!scene.reference->valid()) {
        state.SkipWithError("the plain renderer could not be built");
        return;
    }
    scene.drawEngine();
    auto enginePicture = scene.capture();
    scene.drawReference();
    auto referencePicture = scene.capture();
    scene.drawReference(true);
    auto indexedPicture = scene.capture();
    double engineWall = 0, engineCpu = 0, rawWall = 0, rawCpu = 0, indexedWall = 0, indexedCpu = 0;
    scene.gatherCpu = 0;
    uint32_t engineDraws = 0, rawDraws = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        uint32_t d0 = device->drawCallCount();
        double w0 = wallSeconds(), c0 = threadSeconds();
        scene.drawEngine();
        double w1 = wallSeconds(), c1 = threadSeconds();
        uint32_t d1 = device->drawCallCount();
        uint32_t r0 = scene.reference->drawCalls;
        scene.drawReference();
        double w2 = wallSeconds(), c2 = threadSeconds();
        rawDraws += scene.reference->drawCalls - r0;
        scene.drawReference(true);
        double w3 = wallSeconds(), c3 = threadSeconds();
        indexedWall += w3 - w2;
        indexedCpu += c3 - c2;
        engineWall += w1 - w0;
        engineCpu += c1 - c0;
        rawWall += w2 - w1;
        rawCpu += c2 - c1;
        engineDraws += d1 - d0;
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
    state.counters["engine_gather_cpu_ms"] = scene.gatherCpu * 1000.0 / f;
    state.counters["identical"] = enginePicture == referencePicture ? 1 : 0;
    // The plain renderer drawing indexed quads (four vertices a sprite), as the engine does.
    state.counters["raw_indexed_ms"] = indexedWall * 1000.0 / f;
    state.counters["raw_indexed_cpu_ms"] = indexedCpu * 1000.0 / f;
    state.counters["cpu_ratio_indexed"] = engineCpu / indexedCpu;
    state.counters["ratio_indexed"] = engineWall / indexedWall;
    state.counters["identical_indexed"] = enginePicture == indexedPicture ? 1 : 0;
}

void BM_SpritesEngineAgainstRawBatch(benchmark::State& state)
{
    GfxDevice* device = Stage::get().graphics->dxDevice;
    // "batched:0" draws every sprite on its own, as the device did before it gathered draws.
    device->setBatching(state.range(2) != 0);
    Scene scene(spread(static_cast<int>(state.range(0)), state.range(1) != 0));
    measure(state, scene);
    device->setBatching(true);
}
BENCHMARK(BM_SpritesEngineAgainstRawBatch)
    ->ArgNames({"sprites", "order", "batched"})
    ->ArgsProduct({{500, 2000, 5000, 10000}, {0, 1}, {1}})
    ->Args({2000, 1, 0})
    ->Unit(benchmark::kMillisecond);

void BM_BusyWaveEngineAgainstRawBatch(benchmark::State& state)
{
    Scene scene(busyWave());
    measure(state, scene);
}
BENCHMARK(BM_BusyWaveEngineAgainstRawBatch)->Unit(benchmark::kMillisecond);

} // namespace
