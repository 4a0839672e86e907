// libFuzzer entry (clang with -fsanitize=fuzzer): one program for every target, which one is
// chosen by the environment variable KZ5_FUZZ_TARGET, as in
//     KZ5_FUZZ_TARGET=packet ./kz5_libfuzzer corpus/packet
// A seed corpus comes from the standalone driver: kz5_fuzz --write-seeds corpus
#include "FuzzTarget.h"

#include <cstdio>
#include <cstdlib>

namespace
{
const fuzz::Target* target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUp();
    const char* name = std::getenv("KZ5_FUZZ_TARGET");
    target = name ? fuzz::findTarget(name) : nullptr;
    if (!target) {
        std::fprintf(stderr, "Set KZ5_FUZZ_TARGET to one of:");
        for (const auto& t : fuzz::targets())
            std::fprintf(stderr, " %s", t.name);
        std::fprintf(stderr, "\n");
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    target->run(data, size);
    return 0;
}
