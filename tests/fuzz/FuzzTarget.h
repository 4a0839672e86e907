// Fuzz targets: one entry per parser of outside data. Each target takes any bytes and must neither
// crash, nor read or write outside its buffers, nor allocate without bound; it may reject input.
// To add a parser, put a file beside this one with a run function (and optionally seed inputs of
// valid data, the better to reach deep paths) and register it:
//     KZ5_FUZZ_TARGET(archive, seedArchives, runArchive);
// A target that reads through the game's own world objects (a saved game resumed by the game's
// start) needs the whole game: put it in game/ instead, where it builds into kz5_fuzz_game, which
// links the game and the tests' headless engine and is built only where the whole build carries the
// sanitizers; kz5_fuzz holds the engine layers and a few record readers alone.
// The standalone driver (FuzzMain.cpp) runs every target for a bounded time in CI; with clang the
// same files build as one libFuzzer program (see CMakeLists.txt).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz
{

using Input = std::vector<uint8_t>;
using RunFn = void (*)(const uint8_t* data, size_t size);
using SeedFn = void (*)(std::vector<Input>& seeds);

struct Target {
    const char* name;
    SeedFn seeds; // may be null; seeds above 4 KiB run once and are not mutated
    RunFn run;
};

std::vector<Target>& targets();
const Target* findTarget(const char* name);

struct Registration {
    Registration(const char* name, SeedFn seeds, RunFn run) { targets().push_back({name, seeds, run}); }
};

// Once per process, before the first input: what every target needs (the class array, the
// fatal path turned into an abort so that a fuzzer sees it as a crash).
void setUp();

// Small deterministic source of choices for targets that derive a sequence of operations from
// their input (the same input always runs the same way).
class Choices
{
public:
    explicit Choices(uint64_t seed) : state(seed | 1) {}
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<uint32_t>(state >> 16);
    }
    uint32_t below(uint32_t n) { return n ? next() % n : 0; }

private:
    uint64_t state;
};

} // namespace fuzz

#define KZ5_FUZZ_TARGET(name, seeds, run) static ::fuzz::Registration fuzzRegistration_##name(#name, seeds, run)
