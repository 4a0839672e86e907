// Looking up 200 on-screen labels in the string cache, as every text draw does once a frame,
// with few and with many other strings cached: the lookup should cost the same however many
// strings the cache holds. The reference is the plain scan of every cached string.
#include "GraphicsStage.h"

#include "engine/media/fonts/FontCache.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr int LABELS = 200;

UString label(int i)
{
    return formatString(u"SCORE %d  x%d", i * 137, i % 9);
}

void BM_FontCacheFind200Labels(benchmark::State& state)
{
    GraphicsStage::get();
    const int cached = static_cast<int>(state.range(0));
    FontCache cache(25, true, u"bench");
    cache.ttlFrames = 1 << 20;
    std::vector<uint32_t> strip(size_t(40) * 24, 0xFF808080u);
    for (int i = 0; i < cached; ++i)
        cache.addTextFromGDI(strip.data(), label(i), 40, 24);
    std::vector<UString> labels;
    for (int i = 0; i < LABELS; ++i)
        labels.push_back(label(cached - 1 - (i * 7) % cached));
    for (auto _ : state)
        for (const UString& text : labels)
            benchmark::DoNotOptimize(cache.findText(text));
    state.SetItemsProcessed(state.iterations() * LABELS);
}
BENCHMARK(BM_FontCacheFind200Labels)->ArgName("cached")->Arg(200)->Arg(1000)->Arg(4000);

void BM_FontCacheFind200LabelsReference(benchmark::State& state)
{
    const int cached = static_cast<int>(state.range(0));
    std::vector<UString> texts;
    for (int i = 0; i < cached; ++i)
        texts.push_back(label(i));
    std::vector<UString> labels;
    for (int i = 0; i < LABELS; ++i)
        labels.push_back(label(cached - 1 - (i * 7) % cached));
    for (auto _ : state)
        for (const UString& text : labels) {
            const UString* found = nullptr;
            for (const UString& t : texts)
                if (t == text) {
                    found = &t;
                    break;
                }
            benchmark::DoNotOptimize(found);
        }
    state.SetItemsProcessed(state.iterations() * LABELS);
}
BENCHMARK(BM_FontCacheFind200LabelsReference)->ArgName("cached")->Arg(200)->Arg(1000)->Arg(4000);

} // namespace
