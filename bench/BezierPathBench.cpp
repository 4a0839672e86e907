// Points along a Bezier path by distance beside a plain evaluation of the same cubic at a known
// segment and parameter: the path pays one walk over its segments to find where a distance lies;
// a formation of members each looking up their point every frame is the case that matters.
#include "engine/media/animation/Easing.h"
#include "game/level/BezierPath.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr int LOOKUPS = 256;

// range(0) segments of a wavy open path.
void build(BezierPath& path, int segments)
{
    for (int i = 0; i <= segments; ++i) {
        const float x = 100.0f * static_cast<float>(i);
        path.addVertex(V3(x, (i % 2) ? 60.0f : -60.0f, 0.0f), V3(40.0f, 0.0f, 0.0f));
    }
}

void BM_PlainCubicAtKnownSegment(benchmark::State& state)
{
    BezierPath path;
    build(path, static_cast<int>(state.range(0)));
    std::vector<const BezierSegment*> segments;
    for (auto* s = path.firstSegment(); s; s = static_cast<BezierSegment*>(s->next))
        segments.push_back(s);
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < LOOKUPS; ++i) {
            const BezierSegment* s = segments[static_cast<size_t>(i) % segments.size()];
            sum += bezierInterpolate(s->p0, s->c0, s->p1, s->c1, static_cast<float>(i) / LOOKUPS).y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * LOOKUPS);
}
BENCHMARK(BM_PlainCubicAtKnownSegment)->Arg(4)->Arg(32);

void BM_PathEvaluateByDistance(benchmark::State& state)
{
    BezierPath path;
    build(path, static_cast<int>(state.range(0)));
    const float step = path.totalLength / LOOKUPS;
    for (auto _ : state) {
        float sum = 0.0f, angle = 0.0f;
        for (int i = 0; i < LOOKUPS; ++i)
            sum += path.evaluate(step * static_cast<float>(i), &angle, false, false).y + angle;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * LOOKUPS);
}
BENCHMARK(BM_PathEvaluateByDistance)->Arg(4)->Arg(32);

} // namespace
