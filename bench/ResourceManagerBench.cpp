// Resource lookups by name and by object, as object creation does them hundreds of times a
// wave, beside the simplest equivalent: a linear scan of the name and object pairs.
#include "engine/core/files/ResourceManager.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace
{

constexpr int COUNT = 2000;

// The directory only compares addresses, so slots of an array stand in for resources.
char storage[COUNT];

std::vector<UString> resourceNames()
{
    std::vector<UString> names;
    for (int i = 0; i < COUNT; ++i)
        names.push_back(formatString(u"gfx-enemy-sheet%d:%d", i / 8, i % 8));
    return names;
}

void BM_ResourceFindByName(benchmark::State& state)
{
    const auto names = resourceNames();
    ResourceManager resources;
    for (int i = 0; i < COUNT; ++i)
        resources.addResource(reinterpret_cast<ZeqBase*>(&storage[i]), names[i]);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(resources.find(false, names[i]));
        i = (i + 7) % COUNT;
    }
}
BENCHMARK(BM_ResourceFindByName);

void BM_ResourceFindByNameReference(benchmark::State& state)
{
    const auto names = resourceNames();
    std::vector<std::pair<UString, ZeqBase*>> pairs;
    for (int i = 0; i < COUNT; ++i)
        pairs.emplace_back(names[i], reinterpret_cast<ZeqBase*>(&storage[i]));
    int i = 0;
    for (auto _ : state) {
        ZeqBase* found = nullptr;
        for (const auto& [name, resource] : pairs) {
            if (name == names[i]) {
                found = resource;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
        i = (i + 7) % COUNT;
    }
}
BENCHMARK(BM_ResourceFindByNameReference);

void BM_ResourceFindName(benchmark::State& state)
{
    const auto names = resourceNames();
    ResourceManager resources;
    for (int i = 0; i < COUNT; ++i)
        resources.addResource(reinterpret_cast<ZeqBase*>(&storage[i]), names[i]);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(resources.findName(reinterpret_cast<ZeqBase*>(&storage[i])));
        i = (i + 7) % COUNT;
    }
}
BENCHMARK(BM_ResourceFindName);

} // namespace
