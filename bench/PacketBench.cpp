// Packet writing speed beside the simplest equivalent: variable-length integers and packed bits
// appended to a plain byte vector. The ratio shows what the bounds checks and the shared bit byte
// cost on the command-stream path.
#include "engine/core/stream/Packet.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

constexpr int COUNT = 4096;

// The fixed seed makes every run and each benchmark encode the same list. Values are never
// negative and stay at or below 65535, since s >> 16 leaves 16 bits.
std::vector<int32_t> sampleValues()
{
    std::vector<int32_t> v(COUNT);
    uint32_t s = 12345;
    for (auto& x : v) {
        // The low two bits of s repeat every four steps, so exactly one value in four, starting
        // with the first, takes the wide range.
        s = s * 214013u + 2531011u;
        // Mostly small numbers, as object ids, states and counts are.
        x = static_cast<int32_t>((s >> 16) % ((s & 3) ? 200u : 100000u));
    }
    return v;
}

// Writes seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
// 0x02. The test sits at the end so that zero still writes one byte.
void referenceVarUInt(std::vector<uint8_t>& out, uint32_t x)
{
    do {
        uint8_t b = x & 0x7F;
        x >>= 7;
        out.push_back(x ? b | 0x80 : b);
    } while (x);
}

void BM_PacketVarUInt(benchmark::State& state)
{
    const auto values = sampleValues();
    // Five bytes is the most a 32-bit value needs at seven bits each.
    Packet p(0, COUNT * 5);
    for (auto _ : state) {
        // Rewinding makes each pass overwrite the same buffer instead of running past its end.
        p.cursor = p.buffer;
        for (int32_t v : values)
            p.doVarUInt(v);
        benchmark::DoNotOptimize(p.buffer);
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_PacketVarUInt);

void BM_ReferenceVarUInt(benchmark::State& state)
{
    const auto values = sampleValues();
    std::vector<uint8_t> out;
    out.reserve(COUNT * 5);
    for (auto _ : state) {
        // Clearing keeps the reserved capacity, so no pass pays for an allocation.
        out.clear();
        for (int32_t v : values)
            referenceVarUInt(out, static_cast<uint32_t>(v));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_ReferenceVarUInt);

void BM_PacketVarInt(benchmark::State& state)
{
    auto values = sampleValues();
    // Every second value turns negative, so both signs are measured; the small range makes the
    // negation safe from overflow.
    for (size_t i = 0; i < values.size(); i += 2)
        values[i] = -values[i];
    Packet p(0, COUNT * 5);
    for (auto _ : state) {
        p.cursor = p.buffer;
        for (int32_t v : values)
            p.doVarInt(v);
        benchmark::DoNotOptimize(p.buffer);
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_PacketVarInt);

// Packed bits interleaved with bytes, as booleans sit between other fields of an object's state.
void BM_PacketBitsBetweenBytes(benchmark::State& state)
{
    Packet p(0, COUNT * 2);
    for (auto _ : state) {
        p.cursor = p.buffer;
        // The bit state is held apart from the cursor, so it is reset too and each pass starts
        // alike.
        p.bitMask = 0;
        p.bitByte = nullptr;
        for (int i = 0; i < COUNT; ++i) {
            bool b = (i & 5) != 0;
            p.doBool(b);
            if ((i & 7) == 7) {
                uint8_t x = static_cast<uint8_t>(i);
                p.doBytes(&x, 1);
            }
        }
        benchmark::DoNotOptimize(p.buffer);
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_PacketBitsBetweenBytes);

void BM_ReferenceBitsBetweenBytes(benchmark::State& state)
{
    std::vector<uint8_t> out;
    out.reserve(COUNT * 2);
    for (auto _ : state) {
        out.clear();
        size_t bitAt = 0;
        // Starting at 8, a full byte, makes the first bit open a new one.
        int used = 8;
        for (int i = 0; i < COUNT; ++i) {
            if (used == 8) {
                // An index, unlike a pointer, stays valid if the vector grows.
                bitAt = out.size();
                out.push_back(0);
                used = 0;
            }
            if (i & 5) out[bitAt] |= static_cast<uint8_t>(1u << used);
            ++used;
            // Comes after the eighth bit, so bit bytes and plain bytes alternate: 0xFA 0x07 0xFA
            // 0x0F.
            if ((i & 7) == 7) out.push_back(static_cast<uint8_t>(i));
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_ReferenceBitsBetweenBytes);

} // namespace
