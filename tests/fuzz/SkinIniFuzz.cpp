// Fuzz target "skinini": the input is the text form of a skin sheet (an INI file with one
// "[Skin N]" section per skin). Our shipped sheets always carry every required key, and one that
// misses a key is treated as a damaged archive (fatal by design), so only documents with all keys
// reach the reader; the values, the counts and the check that follows are what is fuzzed. A sheet
// that passes the check must have every record inside its image.
#include "FuzzTarget.h"

#include "engine/core/files/MemoryBlock.h"
#include "engine/core/files/MemoryIniFile.h"
#include "engine/media/images/SkinSheet.h"

#include <cstdio>
#include <cstdlib>

namespace
{

void seedSkinIni(std::vector<fuzz::Input>& seeds)
{
    const char text[] = "[Skin 0]\r\nleft=0\r\ntop=0\r\nwidth=16\r\nheight=16\r\n\r\n"
                        "[Skin 1]\r\nleft=16\r\ntop=0\r\nwidth=8\r\nheight=4\r\norigin_adjust_x=-2\r\n"
                        "origin_adjust_y=3\r\n";
    seeds.emplace_back(text, text + sizeof text - 1);
}

bool hasEveryRequiredKey(MemoryIniFile& ini)
{
    const size_t count = ini.sections.size();
    for (size_t i = 0; i < count; ++i) {
        auto it = ini.sections.find(formatString(u"Skin %d", int(i)));
        if (it == ini.sections.end()) return false;
        for (const UChar* key : {u"left", u"top", u"width", u"height"})
            if (!it->second.count(key)) return false;
    }
    return true;
}

void runSkinIni(const uint8_t* data, size_t size)
{
    MemoryIniFile ini;
    ini.constructFromMemory(MemoryBlock(data, static_cast<int32_t>(size)));
    if (!hasEveryRequiredKey(ini)) return;
    SkinSheet sheet;
    sheet.imageWidth = 256;
    sheet.imageHeight = 128;
    const size_t sections = ini.sections.size();
    sheet.appendFromIni(ini);
    if (sheet.records.size() != sections) {
        std::fprintf(stderr, "skinini fuzz: %zu records from %zu sections\n", sheet.records.size(), sections);
        std::abort();
    }
    UString error;
    if (!sheet.check(u"fuzz.ini", error)) return;
    for (const SkinRecord& r : sheet.records) {
        if (r.left < 0 || r.top < 0 || r.width <= 0 || r.height <= 0 || r.left + r.width > sheet.imageWidth ||
            r.top + r.height > sheet.imageHeight) {
            std::fprintf(stderr, "skinini fuzz: accepted a record outside its image\n");
            std::abort();
        }
    }
}

} // namespace

KZ5_FUZZ_TARGET(skinini, seedSkinIni, runSkinIni);
