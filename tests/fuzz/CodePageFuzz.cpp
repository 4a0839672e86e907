// Fuzz target "codepage": the input is a code-point lookup file of a font's code page. An
// accepted table holds exactly the entries the file announces, each the low 16 bits of its
// entry; a file shorter than it claims gives no table at all.
#include "FuzzTarget.h"

#include "engine/media/fonts/CodePage.h"

#include <cstdio>
#include <cstdlib>

namespace
{

void seedCodePages(std::vector<fuzz::Input>& seeds)
{
    fuzz::Input file = {0, 0, 0, 0, 3, 0, 0, 0};
    for (uint16_t cp : {uint16_t(0x20), uint16_t(0xAC00), uint16_t(0x3042)})
        file.insert(file.end(), {uint8_t(cp), uint8_t(cp >> 8), 0xFF, 0xFF});
    seeds.push_back(file);
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "codepage fuzz: %s\n", what);
    std::abort();
}

void runCodePage(const uint8_t* data, size_t size)
{
    CodePageTable table = lookupFileCodePage(data, size);
    if (table.count() == 0) return;
    const uint32_t announced =
        uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 | uint32_t(data[7]) << 24;
    if (announced != table.count()) fail("the table does not hold the announced count");
    if (size_t(table.count()) > (size - 8) / 4) fail("the table reaches past the file");
    for (uint32_t i = 0; i < table.count(); ++i) {
        const uint8_t* entry = data + 8 + size_t(i) * 4;
        if (table.codePoints[i] != uint16_t(entry[0] | entry[1] << 8)) fail("an entry is not its low 16 bits");
    }
}

} // namespace

KZ5_FUZZ_TARGET(codepage, seedCodePages, runCodePage);
