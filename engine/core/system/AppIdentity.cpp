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
    // Each character converts on its own, so the longest prefix that fits is found character by
    // character; a surrogate pair is never split.
    const std::u16string_view view(text);
    const size_t limit = fieldSize - 1;
    size_t units = 0;
    size_t bytes = 0;
    while (units < view.size()) {
        const WideCharacter c = wideCharacterAt(view, units);
        if (bytes + c.utf8Bytes > limit) break;
        bytes += c.utf8Bytes;
        units += c.units;
    }
    std::string utf8 = wideToUtf8(view.substr(0, units));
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
