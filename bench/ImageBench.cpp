// Image work done while textures load, beside the simplest equivalents: decoding a 512 × 512 TGA
// beside copying its pixel bytes, and 12-bit error-diffusion dithering beside plain truncation of
// every channel. The ratios show what the checks and the diffusion cost on the loading path.
#include "engine/media/images/MemoryImageFile.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{

constexpr int SIDE = 512;

void fill(MemoryImageFile& image)
{
    uint32_t s = 777;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            s = s * 214013u + 2531011u;
            image.pixel(x, y) = 0xFF000000u | (s >> 8);
        }
}

void BM_DecodeTga(benchmark::State& state)
{
    MemoryImageFile image(SIDE, SIDE);
    fill(image);
    const std::string bytes = image.encodeTGA();
    for (auto _ : state) {
        MemoryImageFile::DecodedImage out;
        MemoryImageFile::decode(MemoryImageFile::IMAGE_TGA, reinterpret_cast<const uint8_t*>(bytes.data()),
                                bytes.size(), false, u"bench.tga", out);
        benchmark::DoNotOptimize(out.pixels.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_DecodeTga);

void BM_DecodeTgaReferenceCopy(benchmark::State& state)
{
    MemoryImageFile image(SIDE, SIDE);
    fill(image);
    const std::string bytes = image.encodeTGA();
    for (auto _ : state) {
        std::vector<uint32_t> pixels(size_t(SIDE) * SIDE);
        std::memcpy(pixels.data(), bytes.data() + 18, pixels.size() * 4);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_DecodeTgaReferenceCopy);

void BM_Dither12(benchmark::State& state)
{
    MemoryImageFile image(SIDE, SIDE);
    for (auto _ : state) {
        state.PauseTiming();
        fill(image);
        state.ResumeTiming();
        image.ditherDiffusion12bpp();
        benchmark::DoNotOptimize(image.pImageData);
    }
}
BENCHMARK(BM_Dither12);

void BM_Dither12ReferenceTruncate(benchmark::State& state)
{
    MemoryImageFile image(SIDE, SIDE);
    for (auto _ : state) {
        state.PauseTiming();
        fill(image);
        state.ResumeTiming();
        for (size_t i = 0; i < size_t(SIDE) * SIDE; ++i)
            image.pImageData[i] &= 0xFFF0F0F0u;
        benchmark::DoNotOptimize(image.pImageData);
    }
}
BENCHMARK(BM_Dither12ReferenceTruncate);

} // namespace
