// Fuzz target "ini": the input is a settings document (UTF-8, UTF-16LE or anything else). It is
// parsed, saved to bytes and parsed again, which must give the same document.
#include "FuzzTarget.h"

#include "engine/core/MemoryBlock.h"
#include "engine/core/MemoryIniFile.h"

#include <cstdio>
#include <cstdlib>

namespace
{

void seedIni(std::vector<fuzz::Input>& seeds)
{
    const char text[] = "\xEF\xBB\xBF[Zeq]\r\ndebugCode=31742\r\nwidth=800\r\n\r\n[Graphics]\r\nditherDepth=16\r\n";
    seeds.emplace_back(text, text + sizeof text - 1);
    const char wide[] = "\xFF\xFE[\0S\0]\0\n\0a\0=\0"
                        "1\0";
    seeds.emplace_back(wide, wide + sizeof wide - 1);
}

void runIni(const uint8_t* data, size_t size)
{
    MemoryIniFile first;
    first.constructFromMemory(MemoryBlock(data, static_cast<int32_t>(size)));
    std::string saved = first.serialize();
    MemoryIniFile second;
    second.constructFromMemory(MemoryBlock(saved.data(), static_cast<int32_t>(saved.size())));
    // Whatever parsing keeps, saving writes so that it parses back the same.
    if (second.sections != first.sections) {
        std::fprintf(stderr, "ini fuzz: a saved document parses back differently\n");
        std::abort();
    }
}

} // namespace

KZ5_FUZZ_TARGET(ini, seedIni, runIni);
