// The target list and the set-up every target shares.
#include "FuzzTarget.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/system/ErrorManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz
{

std::vector<Target>& targets()
{
    static std::vector<Target> list;
    return list;
}

const Target* findTarget(const char* name)
{
    for (const auto& t : targets())
        if (std::strcmp(t.name, name) == 0) return &t;
    return nullptr;
}

void setUp()
{
    static bool done = false;
    if (done) return;
    done = true;
    setenv("KZ5_HEADLESS", "1", 0);
    // Class indices, as the program's start-up makes them.
    RuntimeClassManager::getInstance()->sortClasses();
    // A fatal report while reading outside data is a finding: abort so that the sanitizer or
    // libFuzzer records the input.
    ErrorManager::setTestHook([](const UString& message) {
        std::fprintf(stderr, "fatal error while fuzzing:\n%s\n", wideToUtf8(message).c_str());
        std::abort();
    });
}

} // namespace fuzz
