// Wide formatting of a typical log line against the C library's narrow snprintf doing the same
// line into a stack buffer: the ratio is the price of our own wide formatter.
#include "engine/core/text/UString.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

void BM_FormatStringLogLine(benchmark::State& state)
{
    const UChar* function = u"TimeKeeper::getPhysicalTime";
    for (auto _ : state) {
        UString line = formatString(u"+%lu\t%s(): %s %.9lf %08x", 1500UL, function, u"delta:", 5.000123456, 0xBEEFu);
        benchmark::DoNotOptimize(line.data());
    }
}
BENCHMARK(BM_FormatStringLogLine);

void BM_SnprintfLogLine(benchmark::State& state)
{
    const char* function = "TimeKeeper::getPhysicalTime";
    char buffer[256];
    for (auto _ : state) {
        int n = std::snprintf(buffer, sizeof buffer, "+%lu\t%s(): %s %.9lf %08x", 1500UL, function,
                              "delta:", 5.000123456, 0xBEEFu);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_SnprintfLogLine);

void BM_ScanStringCommand(benchmark::State& state)
{
    for (auto _ : state) {
        double fps = 0;
        int n = scanString(u"fps 59.94", u"fps %lf", &fps);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(fps);
    }
}
BENCHMARK(BM_ScanStringCommand);

void BM_SscanfCommand(benchmark::State& state)
{
    for (auto _ : state) {
        double fps = 0;
        int n = std::sscanf("fps 59.94", "fps %lf", &fps);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(fps);
    }
}
BENCHMARK(BM_SscanfCommand);

} // namespace
