// Fuzz target "blob": the input is a saved blob. It is checked as it is (almost always refused
// by its digest) and again sealed with a correct digest, so that the length checks and the
// inflation behind the digest see every mutation too. Both with and without an expected size.
#include "FuzzTarget.h"

#include "engine/core/Md5.h"
#include "engine/core/SaveBlob.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr uint32_t KEY = 0x5a5aa5a5u;
constexpr int32_t EXPECTED = 64;

void seedBlobs(std::vector<fuzz::Input>& seeds)
{
    SaveBlob blob;
    uint8_t data[EXPECTED];
    for (int i = 0; i < EXPECTED; ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    if (blob.build(data, EXPECTED, KEY)) seeds.push_back(blob.bytes);
    uint8_t one = 42;
    if (blob.build(&one, 1, KEY)) seeds.push_back(blob.bytes);
}

void check(const std::vector<uint8_t>& input)
{
    for (int32_t expected : {-1, EXPECTED}) {
        SaveBlob blob;
        bool bValid = blob.verify(input.data(), input.size(), KEY, expected);
        if (bValid && expected >= 0 && blob.bytes.size() != static_cast<size_t>(expected)) {
            std::fprintf(stderr, "blob fuzz: accepted %zu bytes for an expected %d\n", blob.bytes.size(), expected);
            std::abort();
        }
    }
}

void runBlob(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> input(data, data + size);
    check(input);
    if (input.size() > 64) {
        md5DigestPrefixed(KEY, input.data() + 64, static_cast<long>(input.size() - 64), input.data() + 48);
        check(input);
    }
}

} // namespace

KZ5_FUZZ_TARGET(blob, seedBlobs, runBlob);
