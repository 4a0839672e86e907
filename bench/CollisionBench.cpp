// Circle hit tests beside a plain squared-distance overlap: a resting circle must cost about the
// same as the plain test; a fast one pays one sample per diameter moved; rays and cones take a few
// trigonometric calls each.
#include "game/level/CollisionCircle.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

constexpr int COUNT = 256;

std::vector<std::unique_ptr<CollisionCircle>> enemies()
{
    std::vector<std::unique_ptr<CollisionCircle>> list;
    uint32_t s = 777;
    for (int i = 0; i < COUNT; ++i) {
        s = s * 214013u + 2531011u;
        auto c = std::make_unique<CollisionCircle>();
        c->position = V3(static_cast<float>((s >> 16) % 800) - 400.0f, static_cast<float>(s % 600) - 300.0f, 0.0f);
        c->prevPosition = c->position;
        c->radius = 10.0f + static_cast<float>(i % 20);
        list.push_back(std::move(c));
    }
    return list;
}

void BM_PlainOverlap(benchmark::State& state)
{
    auto list = enemies();
    V3 p(3.0f, 4.0f, 0.0f);
    for (auto _ : state) {
        int hits = 0;
        for (const auto& c : list) {
            float dx = c->position.x - p.x, dy = c->position.y - p.y, dz = c->position.z - p.z;
            float r = c->radius + 12.0f;
            hits += r * r > dx * dx + dy * dy + dz * dz;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_PlainOverlap);

// range(0): distance moved in the frame.
void BM_SweptOverlap(benchmark::State& state)
{
    auto list = enemies();
    CollisionCircle ship;
    ship.position = V3(3.0f, 4.0f, 0.0f);
    ship.prevPosition = V3(3.0f - static_cast<float>(state.range(0)), 4.0f, 0.0f);
    ship.radius = 12.0f;
    for (auto _ : state) {
        int hits = 0;
        for (const auto& c : list)
            hits += ship.overlapsSwept(*c);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_SweptOverlap)->Arg(0)->Arg(100)->Arg(1000);

void BM_RayAndCone(benchmark::State& state)
{
    auto list = enemies();
    for (auto _ : state) {
        int hits = 0;
        float distance = 0.0f, angle = 0.0f;
        for (const auto& c : list) {
            hits += c->hitByRay(V3(), 0.7f, 500.0f, 4.0f, true, &distance, &angle);
            hits += c->insideCone(V3(), 0.7f, 0.5f, true);
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_RayAndCone);

} // namespace
