// Fuzz target "settings": the input is a settings file; every key is read through a table of
// defaults and ranges like the services' own. Whatever the file says, each value read lies in its
// range, and the document then holds what a second reading takes as it is (the corrected value is
// what gets saved, and saving and reading it again changes nothing). The check that tells a damaged
// settings file from one a person or the game wrote takes any bytes, and passes what the game writes.
#include "FuzzTarget.h"

#include "engine/core/files/MemoryBlock.h"
#include "engine/core/files/MemoryIniFile.h"
#include "engine/core/files/SettingsTable.h"
#include "engine/core/files/UserFiles.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace
{

const SettingRange TABLE[] = {
    intSetting(u"videoModeWidth", -1, -1, 16384),
    intSetting(u"debugCode", 1, INT_MIN, INT_MAX),
    intSetting(u"frequency", 22050, 8000, 96000),
    realSetting(u"texelAlignment.x", 0.5, -1.0, 1.0),
    realSetting(u"repeatRate", 0.1, 0.01, 5.0),
    boolSetting(u"bFullScreen", true),
    textSetting(u"warning", u"note"),
};

void seedSettings(std::vector<fuzz::Input>& seeds)
{
    const char text[] = "\xEF\xBB\xBF[S]\r\nvideoModeWidth=1\r\ndebugCode=31742\r\nfrequency=44100\r\n"
                        "texelAlignment.x=-0.50000000\r\nrepeatRate=nan\r\nbFullScreen=No\r\nwarning=x\r\n";
    seeds.emplace_back(text, text + sizeof text - 1);
}

[[noreturn]] void fail(const char* what, const SettingRange& row)
{
    std::fprintf(stderr, "settings fuzz: %s (%s)\n", what, wideToUtf8(row.key).c_str());
    std::abort();
}

void readAll(MemoryIniFile& config, bool bCheck)
{
    SettingsReader reader(config, u"S");
    for (const SettingRange& row : TABLE) {
        double value = 0.0;
        switch (row.kind) {
        case SettingRange::INT:
            value = reader.readInt(row);
            break;
        case SettingRange::REAL:
            value = reader.readReal(row);
            break;
        case SettingRange::BOOL:
            value = reader.readBool(row) ? 1.0 : 0.0;
            break;
        case SettingRange::TEXT:
            reader.readText(row);
            continue;
        }
        if (bCheck && !(value >= row.minimum && value <= row.maximum)) fail("a value outside its range", row);
    }
}

void runSettings(const uint8_t* data, size_t size)
{
    // The check a settings file passes before it is read; what it passes, the game writes back
    // in a form that passes again (a file the game wrote is never taken for a damaged one).
    const bool bTaken = settingsTextDamage(data, size).empty();
    MemoryIniFile config;
    config.constructFromMemory(MemoryBlock(data, static_cast<int32_t>(size)));
    readAll(config, true);
    std::string saved = config.serialize();
    MemoryIniFile again;
    again.constructFromMemory(MemoryBlock(saved.data(), static_cast<int32_t>(saved.size())));
    MemoryIniFile::Section before = again.getSection(u"S");
    readAll(again, true);
    if (again.getSection(u"S") != before) {
        std::fprintf(stderr, "settings fuzz: a saved, corrected document was corrected again\n");
        std::abort();
    }
    const std::string written = again.serialize();
    if (bTaken && !settingsTextDamage(reinterpret_cast<const uint8_t*>(written.data()), written.size()).empty()) {
        std::fprintf(stderr, "settings fuzz: a document the game wrote was taken for a damaged file\n");
        std::abort();
    }
}

} // namespace

KZ5_FUZZ_TARGET(settings, seedSettings, runSettings);
