// Product identity, folders and fixed UTF-8 fields.
#include "engine/core/system/AppIdentity.h"

#include "engine/core/files/DataFolder.h"
#include "engine/core/system/PlatformUtils.h"

#include <cstring>

std::vector<UString> commandLineParameters;

UString getGameName()
{
    return PRODUCT_TAG;
}

UString getUserDataFolder()
{
    return createUserDataFolder();
}

UString getProgramFolder()
{
    return getProgramDirectory();
}

void copyToUtf8Field(char* field, size_t fieldSize, const UString& text)
{
    if (!field || fieldSize == 0) return;
    // Each wide unit converts on its own, so the longest prefix that fits is found unit by unit.
    size_t limit = fieldSize - 1;
    size_t units = 0;
    size_t bytes = 0;
    for (UChar c : text) {
        size_t width = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes + width > limit) break;
        bytes += width;
        ++units;
    }
    std::string utf8 = wideToUtf8(std::u16string_view(text).substr(0, units));
    std::memcpy(field, utf8.data(), utf8.size());
    field[utf8.size()] = '\0';
}

UString toWideString(const char* field, size_t fieldSize)
{
    if (!field) return UString();
    size_t length = 0;
    while (length < fieldSize && field[length])
        ++length;
    return utf8ToWide(std::string_view(field, length));
}
