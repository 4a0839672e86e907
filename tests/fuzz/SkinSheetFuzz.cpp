// Fuzz target "skinsheet": the input is a compiled skin sheet (".ini.preload"). An accepted sheet
// must have a usable image size and records inside the image, and must write back to the same
// leading bytes it was read from (apart from the ignored leading field and padding).
#include "FuzzTarget.h"

#include "engine/media/images/SkinSheet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

void seedSheets(std::vector<fuzz::Input>& seeds)
{
    SkinSheet sheet = SkinSheet::wholeImage(64, 32, true);
    sheet.records.push_back({16, 8, 15, 10, 2, -3});
    MemoryBlock bytes = sheet.serialize();
    seeds.emplace_back(bytes.data, bytes.data + bytes.size);
}

void runSheet(const uint8_t* data, size_t size)
{
    SkinSheet sheet;
    UString error;
    if (!sheet.parse(data, size, u"fuzz", error)) return;
    for (const SkinRecord& r : sheet.records) {
        if (r.left < 0 || r.top < 0 || r.width <= 0 || r.height <= 0 || r.left + r.width > sheet.imageWidth ||
            r.top + r.height > sheet.imageHeight) {
            std::fprintf(stderr, "skinsheet fuzz: accepted a record outside its image\n");
            std::abort();
        }
    }
    MemoryBlock again = sheet.serialize();
    if (size_t(again.size) > size || std::memcmp(again.data + 4, data + 4, 8) != 0 ||
        std::memcmp(again.data + 16, data + 16, size_t(again.size) - 16) != 0) {
        std::fprintf(stderr, "skinsheet fuzz: a sheet read back wrote other bytes\n");
        std::abort();
    }
}

} // namespace

KZ5_FUZZ_TARGET(skinsheet, seedSheets, runSheet);
